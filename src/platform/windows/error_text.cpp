/*
 * Gets the runtime's errno message through a per-call buffer, which threads don't share.
 */
#include "platform/error_text.h"

#include <cstring>

namespace ulvenark::platform {

std::string systemErrorText(int code) {
  char buffer[256] = "";
  strerror_s(buffer, sizeof buffer, code);
  return buffer;
}

}  // namespace ulvenark::platform
