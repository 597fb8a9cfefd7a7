#include "platform/ca_roots.h"

namespace ulvenark::platform {

// Windows' own TLS checks certificates against the system's store.
CaRoots systemCaRoots() { return CaRoots{}; }

}  // namespace ulvenark::platform
