/*
 * Runs platform::chooseCaRoots against made-up systems and checks which certificate file and
 * folder it picks. Each table row describes a system as a Layout; chooseOn turns that into the
 * three lookups the function asks for, so the answers they give depend on the row and not on the
 * machine running the test.
 */
#include "platform/ca_roots.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ulvenark {
namespace {

using platform::CaRoots;

// A system given by its environment, regular files and hashed folders.
struct Layout {
  std::map<std::string, std::string> environment;
  std::set<std::string> files;
  std::set<std::string> hashedFolders;
};

CaRoots chooseOn(const Layout& layout) {
  return platform::chooseCaRoots(
      {.environment = [&](const char* name) -> std::optional<std::string> {
         auto it = layout.environment.find(name);
         // Unset gives nullopt while set but empty gives an empty string, so the row on empty
         // variables really tests that the two are treated alike.
         if (it == layout.environment.end()) return std::nullopt;
         return it->second;
       },
       .isRegularFile = [&](const std::string& path) { return layout.files.contains(path); },
       .isHashedFolder =
           [&](const std::string& path) { return layout.hashedFolders.contains(path); }});
}

// In the table CaRoots{} stands for the built-in choice; a result that names a file or folder has
// builtIn false, with an empty string for the part not given.
CaRoots given(std::string file, std::string folder) {
  return CaRoots{.builtIn = false, .file = std::move(file), .folder = std::move(folder)};
}

TEST(ChooseCaRoots, BuiltInFolderFirstThenTheUsualPlacesAndTheEnvironmentReplacesEach) {
  const std::string debian = "/etc/ssl/certs";
  const std::string fedoraFolder = "/etc/pki/ca-trust/extracted/pem/directory-hash";
  const std::string fedoraFile = "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem";
  const std::string alpineFile = "/etc/ssl/cert.pem";
  struct Case {
    const char* what;
    // Filled in member order: environment, files, hashed folders. Paths from the variables appear
    // in neither set, so they are expected to be taken without a check, and /my/certs:/more is
    // passed on whole. With SSL_CERT_FILE alone builtIn turns false, so the folder /etc/ssl/certs
    // has to be named in the result too.
    Layout layout;
    CaRoots expected;
  } cases[] = {
      {"the built-in folder holds hashed roots: nothing else is looked at",
       {{}, {fedoraFile}, {debian, fedoraFolder}},
       CaRoots{}},
      {"no built-in folder: a usual hashed folder before any bundle",
       {{}, {fedoraFile, alpineFile}, {fedoraFolder}},
       given("", fedoraFolder)},
      {"no built-in folder and no hashed one: the first usual bundle",
       {{}, {alpineFile, fedoraFile}, {}},
       given(fedoraFile, "")},
      {"the built-in folder without hash links: its bundle",
       {{}, {"/etc/ssl/certs/ca-certificates.crt", fedoraFile}, {}},
       given("/etc/ssl/certs/ca-certificates.crt", "")},
      {"nothing anywhere: the built-in choice, which fails as it always did",
       {{}, {}, {}},
       CaRoots{}},
      {"SSL_CERT_FILE adds a file to the built-in folder",
       {{{"SSL_CERT_FILE", "/my/roots.pem"}}, {}, {debian}},
       given("/my/roots.pem", debian)},
      {"SSL_CERT_DIR replaces the folder",
       {{{"SSL_CERT_DIR", "/my/certs:/more"}}, {}, {debian}},
       given("", "/my/certs:/more")},
      {"both replace both",
       {{{"SSL_CERT_FILE", "/f.pem"}, {"SSL_CERT_DIR", "/d"}}, {}, {debian}},
       given("/f.pem", "/d")},
      {"SSL_CERT_DIR keeps the bundle found in a usual place",
       {{{"SSL_CERT_DIR", "/d"}}, {alpineFile}, {}},
       given(alpineFile, "/d")},
      {"empty variables count as unset",
       {{{"SSL_CERT_FILE", ""}, {"SSL_CERT_DIR", ""}}, {}, {debian}},
       CaRoots{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseOn(c.layout), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace ulvenark
