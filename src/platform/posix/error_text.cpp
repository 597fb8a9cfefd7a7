#include "platform/error_text.h"

#include <cstring>

namespace ulvenark::platform {

namespace {

// strerror_r comes in two forms: glibc's gives the text, which need not be in
// the buffer; the POSIX one fills the buffer and gives a status.
[[maybe_unused]] const char* textOf(const char* text, const char*) { return text; }
[[maybe_unused]] const char* textOf(int, const char* buffer) { return buffer; }

}  // namespace

std::string systemErrorText(int code) {
  char buffer[256] = "";
  return textOf(strerror_r(code, buffer, sizeof buffer), buffer);
}

}  // namespace ulvenark::platform
