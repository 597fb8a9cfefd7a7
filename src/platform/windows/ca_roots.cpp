#include "platform/ca_roots.h"

namespace ulvenark::platform {

// Windows' own TLS checks certificates against the system's store, and their
// revocation where it can be had.
CaRoots systemCaRoots() {
  return CaRoots{.builtIn = true, .file = "", .folder = "", .revocationBestEffort = true};
}

}  // namespace ulvenark::platform
