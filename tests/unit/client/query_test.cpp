/*
 * Checks that a query is written as form data, with + for a space and upper-case %XX for bytes
 * outside the unreserved set.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/request.h"

namespace ulvenark {
namespace {

TEST(EncodeQuery, FormEncodesKeysInByteOrder) {
  struct Case {
    Query query;
    std::string encoded;
  };
  // Only the keys are sorted; the values 2, 1, 3 of one key keep their order. A literal plus
  // becomes %2B, since a bare one means a space.
  const Case cases[] = {
      {{}, ""},
      {{{"q", {"a b&c"}}}, "q=a+b%26c"},
      {{{"q", {""}}}, "q="},
      {{{"q", {"AZaz09-_.~"}}}, "q=AZaz09-_.~"},
      {{{"q", {"/?=+%:@!*'()#\""}}}, "q=%2F%3F%3D%2B%25%3A%40%21%2A%27%28%29%23%22"},
      {{{"q", {std::string("\0\t\x7f\xff", 4)}}}, "q=%00%09%7F%FF"},
      {{{"q", {"caf\xC3\xA9"}}}, "q=caf%C3%A9"},
      {{{"a b&", {"1"}}}, "a+b%26=1"},
      {{{"k", {"2", "1", "3"}}}, "k=2&k=1&k=3"},
      // Upper case before lower case, and bytes above 0x7F last.
      {{{"b", {"1"}}, {"\xC3\xA9", {"2"}}, {"a", {"3"}}, {"B", {"4"}}}, "B=4&a=3&b=1&%C3%A9=2"},
      {{{"scope", {"eu"}}, {"q", {"x", "y"}}}, "q=x&q=y&scope=eu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(encodeQuery(c.query), c.encoded);
  }
}

}  // namespace
}  // namespace ulvenark
