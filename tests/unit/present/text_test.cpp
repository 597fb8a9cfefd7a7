/*
 * Checks the text that the presentation helpers write, byte for byte, by rendering into in-memory
 * writers. Tables pin colour, padding, quiet mode and line breaks on short input. The overloads
 * that take a Value are then compared with those that take its str(), on texts long enough to go
 * out in pieces. For wrap() a separate plain implementation, wrapped(), serves as the reference,
 * so a change to the breaking rule has to be made there too.
 */
#include "present/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "decode_json.h"
#include "json/document.h"
#include "present/display.h"
#include "util/unicode_space.h"
#include "util/utf8.h"

namespace ulvenark {
namespace {

// An Output rendering into strings, as a view would write to the terminal.
struct Rendered {
  explicit Rendered(bool colorOn, bool quiet = false) : io({out, err}, colorOn, {.quiet = quiet}) {}
  StringWriter out;
  StringWriter err;
  // Declared after the two writers, so that they exist when it is built from them and are
  // destroyed after it.
  Output io;
};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(Styled, WrapsInEscapesOnlyWithColour) {
  EXPECT_EQ(styled("2", "x y", true), "\x1b[2mx y\x1b[0m");
  EXPECT_EQ(styled("2", "x y", false), "x y");
}

struct UpperCaseCase {
  const char* name;
  std::string in;
  std::string want;
};

TEST(UpperCase, SimpleMappingPerCodePoint) {
  // The mapping gives one code point for one: sharp s stays because its capital form "SS" would
  // need two. An invalid byte comes out as U+FFFD, so the result can be longer than the input.
  const std::vector<UpperCaseCase> cases = {
      {"ascii", "malicious", "MALICIOUS"},
      {"sharp s stays", "straße", "STRAßE"},
      {"dz digraph to its capital", "\u01C6", "\u01C4"},
      {"ligature has no simple mapping", "\uFB01", "\uFB01"},
      {"greek and cyrillic", "αβ жё", "ΑΒ ЖЁ"},
      {"no case", "日本 42!", "日本 42!"},
      {"invalid byte", "a\xFF" "b", "A\xEF\xBF\xBD" "B"},
  };
  for (const UpperCaseCase& c : cases) EXPECT_EQ(upperCase(c.in), c.want) << c.name;
}

TEST(PadRight, CountsCodePointsAndNeverCuts) {
  EXPECT_EQ(padRight("ab", 5), "ab   ");
  // Six bytes but two code points, so a width of 4 adds two spaces.
  EXPECT_EQ(padRight("日本", 4), "日本  ");
  EXPECT_EQ(padRight("abcdef", 3), "abcdef");
  EXPECT_EQ(padRight("", 2), "  ");
}

struct HeadCase {
  const char* name;
  bool colorOn;
  bool quiet;
  int tone;
  std::string want;
};

// Tone 0 is green, 1 red and 2 yellow, and the escapes enclose the word alone. Quiet does not
// silence this line, whereas field() and wrap() then write nothing.
TEST(Head, WritesTheVerdictLine) {
  const std::vector<HeadCase> cases = {
      {"plain", false, false, 1, "MALICIOUS  text\n"},
      {"quiet still writes", false, true, 1, "MALICIOUS  text\n"},
      {"red", true, false, 1, "\x1b[1;31mMALICIOUS\x1b[0m  text\n"},
      {"green", true, false, 0, "\x1b[1;32mMALICIOUS\x1b[0m  text\n"},
      {"yellow", true, true, 2, "\x1b[1;33mMALICIOUS\x1b[0m  text\n"},
  };
  for (const HeadCase& c : cases) {
    Rendered r(c.colorOn, c.quiet);
    head(r.io, c.tone, "malicious", "text");
    EXPECT_EQ(r.out.text(), c.want) << c.name;
    EXPECT_EQ(r.err.text(), "") << c.name;
  }
}

// The verdict line started from an answer's value gives what the word as text
// gives: upper-cased, underscores as spaces when asked, long words that go out
// in pieces (with multi-byte code points where they are cut) included.
TEST(Head, OfAnAnswersValue) {
  std::string longWord;
  // The units are 3 and 4 bytes long, 146,666 bytes in all, which moves the two-byte letters and
  // the underscores against the places where pieces are cut.
  for (int i = 0; i < 40'000; ++i) longWord += i % 3 == 0 ? "\u00df_" : "a\xc3\xa9_";
  const std::vector<std::string> raws = {
      R"("not_found")", R"("\u00e9t\u00e9\tx")", "\"" + std::string(200'000, 'q') + "_z\"",
      "\"" + longWord + "\"", R"("")",
  };
  for (const std::string& raw : raws) {
    Value word = *decodeJson(raw);
    for (bool underscores : {false, true}) {
      std::string text = str(word);
      if (underscores) std::ranges::replace(text, '_', ' ');
      Rendered byValue(true);
      Rendered byText(true);
      Line line(byValue.io);
      // This overload only starts the line, so the text and the end are added by hand; the outcome
      // must equal the single call below. Colour is on, so a misplaced escape around the pieces
      // would show.
      head(line, 1, word, underscores).text("t").end();
      head(byText.io, 1, text, "t");
      EXPECT_EQ(byValue.out.text(), byText.out.text()) << raw.substr(0, 20) << underscores;
    }
  }
}

struct FieldCase {
  const char* name;
  bool colorOn;
  bool quiet;
  std::string label;
  std::string value;
  std::string want;
};

// The label is padded to 16 code points and one space follows: "Country" has 7, so 9 + 1 = 10
// spaces come before the value. A longer label is kept whole, and an empty value suppresses the
// line, label included.
TEST(Field, WritesALabelledLine) {
  const std::vector<FieldCase> cases = {
      {"padded label", false, false, "Country", "NL", "  Country          NL\n"},
      {"empty value", false, false, "Country", "", ""},
      {"empty value and label", false, false, "", "", ""},
      {"quiet", false, true, "Country", "NL", ""},
      {"20-character label whole", false, false, "abcdefghijklmnopqrst", "v",
       "  abcdefghijklmnopqrst v\n"},
      {"empty label", false, false, "", "v", "  " + std::string(16, ' ') + " v\n"},
      {"multi-byte label padded by code points", false, false, "Größe", "1",
       "  Größe            1\n"},
      {"dim label with its padding", true, false, "Country", "NL",
       "  \x1b[2mCountry         \x1b[0m NL\n"},
  };
  for (const FieldCase& c : cases) {
    Rendered r(c.colorOn, c.quiet);
    field(r.io, c.label, c.value);
    EXPECT_EQ(r.out.text(), c.want) << c.name;
  }
}

struct WrapCase {
  const char* name;
  std::string text;
  std::string indent;
  std::string want;
};

TEST(Wrap, BreaksBeforeALineWouldReach99Bytes) {
  const std::string word = "abcdefghij";  // 10 bytes
  const std::string longWord(150, 'x');
  const std::string accented = "ééééé";  // 10 bytes, 5 code points
  // A word moves to a new line when the line so far, with its indent and the space after each
  // word, plus the word reaches 99 bytes. Eight 10-byte words take 88, and a ninth makes 98 and
  // fits; the next finds 99 + 10 and breaks. The space before a break stays, and only the last
  // line loses its trailing spaces.
  const std::vector<WrapCase> cases = {
      {"9 words per line without indent", repeated(word + " ", 10), "",
       repeated(word + " ", 9) + "\n" + word + "\n"},
      {"8 words per line with indent", repeated(word + " ", 17), "  ",
       "  " + repeated(word + " ", 8) + "\n  " + repeated(word + " ", 8) + "\n  " + word + "\n"},
      {"a line reaching exactly 99 bytes breaks", repeated(word + " ", 8) + "abcdefghijk", "",
       repeated(word + " ", 8) + "\nabcdefghijk\n"},
      {"a line of 98 bytes does not", repeated(word + " ", 8) + "abcdefghi", "",
       repeated(word + " ", 8) + "abcdefghi\n"},
      {"long word alone on its line", "a " + longWord + " b", "",
       "a \n" + longWord + " \nb\n"},
      {"long word first stays on the indent line", longWord + " b", "  ",
       "  " + longWord + " \n  b\n"},
      {"multi-byte words counted in bytes", repeated(accented + " ", 10), "",
       repeated(accented + " ", 9) + "\n" + accented + "\n"},
      {"runs of white space are one break", "a \t\n\r\v\f b\u00A0\u00A0c\u3000d\u2028e", "",
       "a b c d e\n"},
      {"other separators", "a\u0085b\u1680c\u2000d\u200Ae\u2029f\u202Fg\u205Fh", "",
       "a b c d e f g h\n"},
      {"zero-width space is not white space", "a\u200Bb c", "", "a\u200Bb c\n"},
      {"invalid bytes are not white space", "a\xA0" "b c", "", "a\xA0" "b c\n"},
      {"only white space", " \t\n ", "  ", "\n"},
      {"only white space, indent kept up to its trailing spaces", "  ", " > ", " >\n"},
      {"leading and trailing white space", "  a  b  ", "    ", "    a b\n"},
  };
  for (const WrapCase& c : cases) {
    Rendered r(false);
    wrap(r.io, c.text, c.indent);
    EXPECT_EQ(r.out.text(), c.want) << c.name;
  }
}

// Empty text gives no output at all, unlike text of white space alone, which still ends in a
// newline.
TEST(Wrap, WritesNothingForEmptyTextOrWhenQuiet) {
  Rendered plain(false);
  wrap(plain.io, "", "  ");
  EXPECT_EQ(plain.out.text(), "");

  Rendered quiet(false, true);
  wrap(quiet.io, "some words", "  ");
  EXPECT_EQ(quiet.out.text(), "");
}

// A writer that records each call, to see that a paragraph reaches the
// terminal in one write and cannot interleave with another task's line.
class CallWriter final : public Writer {
 public:
  void write(std::string_view text) override { calls.emplace_back(text); }
  std::vector<std::string> calls;
};

TEST(Wrap, WritesTheParagraphInOneCall) {
  CallWriter out;
  StringWriter err;
  Output io({out, err}, false);
  wrap(io, std::string(200, 'a') + " b c", "");
  head(io, 0, "clean", "x");
  // The paragraph has two lines and the verdict several parts, yet each must arrive as one write.
  ASSERT_EQ(out.calls.size(), 2u);
  EXPECT_EQ(out.calls[0], std::string(200, 'a') + " \nb c\n");
  EXPECT_EQ(out.calls[1], "CLEAN  x\n");
}

// The paragraph as the rule has it, built whole: the oracle for long texts.
std::string wrapped(std::string_view text, const std::string& indent) {
  // Starts with one empty word; another is added only once the last has content, so a run of white
  // space makes a single break.
  std::vector<std::string> words(1);
  for (std::size_t pos = 0; pos < text.size();) {
    CodePoint cp = firstCodePoint(text.substr(pos));
    if (isWhiteSpace(cp.value)) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += text.substr(pos, cp.size);
    }
    pos += cp.size;
  }
  std::string out;
  std::string line = indent;
  for (const std::string& word : words) {
    if (word.empty()) continue;
    // The second condition keeps a word of 99 bytes or more from leaving an indent-only line
    // before it: with nothing placed yet, the word goes on the current line whatever its length.
    if (line.size() + word.size() >= 99 && line.size() > indent.size()) {
      out += line + "\n";
      line = indent;
    }
    line += word + " ";
  }
  // On a line of spaces alone the search gives npos, and npos + 1 wraps to 0, so the whole line is
  // erased and just the newline remains.
  line.erase(line.find_last_not_of(' ') + 1);
  return out + line + "\n";
}

// An answer's value shown by field and wrap as its str() would be, when it
// goes out in pieces too: long words, long lines, escapes and bytes that are
// not UTF-8 across the places where pieces end.
TEST(ShownValue, FieldAndWrapGiveWhatTheTextGives) {
  std::string longWords;
  // Word lengths run from 0 to 149 twenty times over, so words fall on both sides of the 99-byte
  // limit and at many offsets.
  for (int i = 0; i < 3000; ++i) longWords += std::string(static_cast<std::size_t>(i % 150), 'w') + "\\u00e9 \\n\xff ";
  const std::vector<std::string> raws = {
      "\"\"",
      "\" \\t \\n \"",
      "\"a \\u001b[2J b\\u202e c\"",
      "\"" + longWords + "\"",
      "\"" + std::string(200'000, 'x') + " tail " + std::string(70'000, '\xff') + " end\"",
      "\"" + repeated("ab\xe2\x80\xa8\\u00a0", 40'000) + "\"",
      "[\"a b\",{\"k\":\"\\u0000\"},null]",
  };
  for (const std::string& raw : raws) {
    std::optional<Value> value = decodeJson(raw);
    ASSERT_TRUE(value) << raw.substr(0, 40);
    std::string text = str(*value);
    for (const char* indent : {"", "  "}) {
      Rendered byValue(false);
      Rendered byText(false);
      wrap(byValue.io, *value, indent);
      wrap(byText.io, text, indent);
      EXPECT_EQ(byValue.out.text(), byText.out.text()) << raw.substr(0, 40);
      // Checked against the reference as well, since a mistake shared by both overloads would pass
      // the comparison above.
      EXPECT_EQ(byText.out.text(), text.empty() ? "" : wrapped(text, indent)) << raw.substr(0, 40);
    }
    Rendered byValue(true);
    field(byValue.io, "Owner", *value);
    // The value stays on one line even at 200,000 bytes, as field() does not wrap.
    EXPECT_EQ(byValue.out.text(), text.empty() ? "" : "  \x1b[2mOwner           \x1b[0m " + text + "\n")
        << raw.substr(0, 40);
  }
}

}  // namespace
}  // namespace ulvenark
