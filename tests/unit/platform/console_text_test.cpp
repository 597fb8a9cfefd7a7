/*
 * Feeds UTF-16 to a ConsoleText piece by piece, as separate reads would, and compares the joined
 * UTF-8 and the ended state. The order of next() calls matters, because half a surrogate pair is
 * held until the following piece. A fresh object per case keeps such a half out of the next case.
 */
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulvenark {
namespace {

TEST(ConsoleText, PiecesOfUtf16BecomeUtf8UntilTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::u16string> pieces;
    std::string utf8;  // all the pieces gave
    bool ended;
  } cases[] = {
      {"a line as typed", {u"h\u00e9 \u20ac\r\n"}, "h\u00e9 \u20ac\r\n", false},
      {"a pair whole", {u"\U0001f600!"}, "\U0001f600!", false},
      {"a pair split between reads", {u"a\xd83d", u"\xde00" u"b"}, "a\U0001f600b", false},
      {"a high surrogate without its pair", {u"\xd83dx", u"\xd83d\xd83d\xde00"}, "\ufffdx\ufffd\U0001f600", false},
      {"a low surrogate alone", {u"\xde00y"}, "\ufffdy", false},
      {"the console's end", {u"ab\r\n", u"", u"later"}, "ab\r\n", true},
      {"the end after half a pair", {u"a\xd83d", u""}, "a\ufffd", true},
      {"Ctrl-Z ends it, the rest dropped", {u"ab\x1a" u"cd\r\n", u"later"}, "ab", true},
      {"Ctrl-Z after half a pair", {u"\xd83d", u"\x1a"}, "\ufffd", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ConsoleText text;
    std::string utf8;
    // An empty piece means the end: it turns a held half into U+FFFD, and pieces after it add
    // nothing.
    for (const std::u16string& piece : c.pieces) utf8 += text.next(piece);
    EXPECT_EQ(utf8, c.utf8);
    EXPECT_EQ(text.ended(), c.ended);
  }
}

}  // namespace
}  // namespace ulvenark
