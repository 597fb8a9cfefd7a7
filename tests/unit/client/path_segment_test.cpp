/*
 * Checks the escaping of one path segment: a slash becomes %2F and so cannot split the segment,
 * and each byte of a multi-byte character gets its own upper-case escape.
 */
#include "client/path_segment.h"

#include <gtest/gtest.h>

namespace ulvenark {
namespace {

TEST(EscapePathSegment, KeepsUnreservedAndSubDelimitersEscapesEveryOtherByte) {
  struct Case {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"", ""},
      {"aZ09-_.~$&+:=@", "aZ09-_.~$&+:=@"},
      {"a/b", "a%2Fb"},
      {"a b", "a%20b"},
      {";,?#%", "%3B%2C%3F%23%25"},
      {"!'()*[]", "%21%27%28%29%2A%5B%5D"},
      {std::string("\0\x7f", 2), "%00%7F"},
      {"\xc3\xa9\xff", "%C3%A9%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapePathSegment(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace ulvenark
