#include "util/unicode_space.h"

#include <gtest/gtest.h>

#include <string>

namespace ulvenark {
namespace {

TEST(TrimSpace, RemovesEveryWhiteSpaceCharacterAtBothEnds) {
  const char* spaces[] = {
      "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
      "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
      "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
  };
  for (const char* space : spaces) {
    SCOPED_TRACE(space);
    std::string s = space;
    EXPECT_EQ(trimSpace(s + s + "a" + s + "b" + s + s), "a" + s + "b");
  }
}

TEST(TrimSpace, KeepsWhatIsNotWhiteSpace) {
  const std::string kept[] = {
      "",
      "\x08x\x1c",          // control characters outside White_Space
      "\u200Bx\u200B",      // zero width space
      "\u180Ex\uFEFF",      // Mongolian vowel separator, byte order mark
      "\u2060x\u200C",      // word joiner, zero width non-joiner
      "\xE2\x80x\x80\x80",  // broken sequences that end like spaces do
      "\xC2x\xA0",
  };
  for (const std::string& text : kept) {
    SCOPED_TRACE(text);
    EXPECT_EQ(trimSpace(text), text);
  }
  EXPECT_EQ(trimSpace(" \t\r\n "), "");
}

}  // namespace
}  // namespace ulvenark
