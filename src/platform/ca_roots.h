#pragma once
#include <functional>
#include <optional>
#include <string>

// Where the roots that TLS certificates are checked against come from.
namespace ulvenark::platform {

struct CaRoots {
  // The TLS library's own: the hashed folder it was built with.
  bool builtIn = true;
  // Otherwise: a file of PEM certificates and a hashed folder (or a list of
  // them separated by ':'); either may be empty for none.
  std::string file;
  std::string folder;
  // A certificate whose revocation cannot be checked (its list or responder
  // out of reach, as behind a proxy that inspects TLS) is still trusted, as
  // browsers have it. Only where the TLS library checks revocation itself.
  bool revocationBestEffort = false;
  bool operator==(const CaRoots&) const = default;
};

// The hashed folder the static build looks in.
inline constexpr const char* kBuiltInCaFolder = "/etc/ssl/certs";

// What the choice looks at, so that it can be tried on any layout.
struct CaRootsProbe {
  std::function<std::optional<std::string>(const char* name)> environment;
  std::function<bool(const std::string& path)> isRegularFile;
  std::function<bool(const std::string& path)> isHashedFolder;  // holds a NAME.0 entry
};

// SSL_CERT_FILE and SSL_CERT_DIR, where set and not empty, replace the file
// and the folder, as they do for OpenSSL's own tools. The other defaults to
// the built-in folder or, only when that holds no hashed certificates (other
// systems keep their roots elsewhere), to the first of the usual places that
// exists.
CaRoots chooseCaRoots(const CaRootsProbe& probe);

// The choice for this system, made once at start-up. On Windows, always the
// system's certificate store.
CaRoots systemCaRoots();

}  // namespace ulvenark::platform
