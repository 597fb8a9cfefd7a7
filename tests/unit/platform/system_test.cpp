/*
 * Checks platform::isTerminal on both ends of a pipe, on an invalid descriptor and on the null
 * device, whose answer differs between Windows and other systems.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

#include "platform/file.h"
#include "test_os.h"

namespace ulvenark {
namespace {

TEST(IsTerminal, PipesAreNotAndTheNullDeviceOnlyWhereCharacterDevicesCount) {
  int fds[2];
  ASSERT_TRUE(test::makePipe(fds));
  EXPECT_FALSE(platform::isTerminal(fds[0]));
  EXPECT_FALSE(platform::isTerminal(fds[1]));
  platform::closeFile(fds[0]);
  platform::closeFile(fds[1]);
  // No open descriptor has the number -1; the answer must be a plain false.
  EXPECT_FALSE(platform::isTerminal(-1));

#if defined(_WIN32)
  int null = platform::openForReading("NUL");
  ASSERT_GE(null, 0);
  EXPECT_FALSE(platform::isTerminal(null));  // a character device, but no console
#else
  int null = platform::openForReading("/dev/null");
  ASSERT_GE(null, 0);
  EXPECT_TRUE(platform::isTerminal(null));  // every character device counts
#endif
  platform::closeFile(null);
}

}  // namespace
}  // namespace ulvenark
