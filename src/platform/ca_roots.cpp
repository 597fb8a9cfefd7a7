#include "platform/ca_roots.h"

#include <array>

namespace ulvenark::platform {

namespace {

// Hashed folders first: looking a certificate up in one costs next to
// nothing, while a bundle is parsed whole for every connection.
constexpr std::array kUsualFolders = {
    "/etc/pki/ca-trust/extracted/pem/directory-hash",  // Fedora, RHEL 9
    "/var/lib/ca-certificates/openssl",                // openSUSE
    "/system/etc/security/cacerts",                    // Android
};
constexpr std::array kUsualFiles = {
    "/etc/ssl/certs/ca-certificates.crt",                // Debian and kin without hash links
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // Fedora, RHEL
    "/etc/pki/tls/certs/ca-bundle.crt",                  // older Fedora, RHEL
    "/etc/ssl/ca-bundle.pem",                            // openSUSE
    "/etc/pki/tls/cacert.pem",                           // OpenELEC
    "/etc/ssl/cert.pem",                                 // Alpine, the BSDs
};

// Where the system keeps its roots when the built-in folder will not do;
// nullopt when nowhere usual.
std::optional<CaRoots> usualCaRoots(const CaRootsProbe& probe) {
  for (const char* folder : kUsualFolders) {
    if (probe.isHashedFolder(folder)) return CaRoots{.builtIn = false, .file = "", .folder = folder};
  }
  for (const char* file : kUsualFiles) {
    if (probe.isRegularFile(file)) return CaRoots{.builtIn = false, .file = file, .folder = ""};
  }
  return std::nullopt;
}

std::string nonEmpty(const CaRootsProbe& probe, const char* name) {
  return probe.environment(name).value_or("");
}

}  // namespace

CaRoots chooseCaRoots(const CaRootsProbe& probe) {
  std::string file = nonEmpty(probe, "SSL_CERT_FILE");
  std::string folder = nonEmpty(probe, "SSL_CERT_DIR");
  CaRoots roots;
  if (!probe.isHashedFolder(kBuiltInCaFolder)) {
    roots = usualCaRoots(probe).value_or(CaRoots{});
  }
  if (file.empty() && folder.empty()) return roots;
  if (roots.builtIn) roots = CaRoots{.builtIn = false, .file = "", .folder = kBuiltInCaFolder};
  if (!file.empty()) roots.file = file;
  if (!folder.empty()) roots.folder = folder;
  return roots;
}

}  // namespace ulvenark::platform
