#include "platform/memory.h"

namespace ulvenark::platform {

// Large pages on Windows need a privilege that users seldom hold.
void adviseLargePages(void*, std::size_t) {}

}  // namespace ulvenark::platform
