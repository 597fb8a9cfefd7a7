#include "platform/error_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace ulvenark {
namespace {

// Messages made with it read as the system's own tools word them, for codes
// the system knows and for those it does not.
TEST(SystemErrorText, IsTheTextStrerrorGives) {
  for (int code : {ENOENT, EACCES, EISDIR, EINVAL, EBADF, EIO, 0, -1, 9999}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(platform::systemErrorText(code), std::strerror(code));
  }
}

}  // namespace
}  // namespace ulvenark
