#include "util/capped_append.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvenark {
namespace {

TEST(CappedAppendTest, GrowsLikeAStringButNeverPastTheCap) {
  const std::size_t cap = 100'000;
  std::string text;
  std::string expected;
  for (char c = 'a'; expected.size() + 3'333 <= cap; c = c == 'z' ? 'a' : c + 1) {
    std::string piece(3'333, c);
    appendCapped(text, piece, cap);
    expected += piece;
    ASSERT_LE(text.capacity(), cap);
  }
  EXPECT_EQ(text, expected);
  // Growth still doubles below the cap, so filling it takes few copies.
  std::string small;
  appendCapped(small, std::string(1'000, 'x'), cap);
  std::size_t first = small.capacity();
  appendCapped(small, std::string(1'000, 'x'), cap);
  EXPECT_GE(small.capacity(), 2 * first);
}

}  // namespace
}  // namespace ulvenark
