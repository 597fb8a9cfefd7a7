/*
 * Feeds answers to fileStatus and showFile and compares the status and the written text, spaces
 * and escape codes included. A local render helper passes both functions to a shared one, so the
 * tests differ just in the answer, the colour and the quiet flag. The full answer serves the
 * complete and the quiet view; the other tests leave members out to pin which lines then disappear
 * and which values print as <nil>.
 */
#include "checks/file.h"

#include <gtest/gtest.h>

#include "render.h"
#include "json_values.h"

namespace ulvenark {
namespace {

Value rule(std::string name, std::string severity) {
  return Value::object({{"rule", Value::string(std::move(name))},
                        {"severity", Value::string(std::move(severity))}});
}

// The call inside has five arguments and this function takes three at most, so it reaches the
// shared render and does not recurse.
Rendered render(const Value& answer, bool colour = false, bool quiet = false) {
  return render(fileStatus, showFile, answer, colour, quiet);
}

// The score is given as the text 87.50, and its last zero has to survive to the output. The rules
// stand with high before critical and are printed in that order, so the view does not sort them by
// severity.
const Value kFull = Value::object({
    {"verdict", Value::string("malicious")},
    {"file", Value::string("invoice.exe")},
    {"threat_score", number("87.50")},
    {"summary", Value::string("Drops a payload.")},
    {"file_type", Value::string("PE32 executable")},
    {"family", Value::string("Emotet")},
    {"hashes", Value::object({{"sha256", Value::string("ab12")}})},
    {"rules", Value::array({rule("packer", "high"), rule("dropper", "critical")})},
    {"report", Value::string("https://r.example/1")},
});

TEST(ShowFile, AllLinesInOrder) {
  Rendered r = render(kFull);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "MALICIOUS  invoice.exe  threat 87.50 of 100\n"
            "  Drops a payload.\n"
            "  Type             PE32 executable\n"
            "  Family           Emotet\n"
            "  SHA-256          ab12\n"
            "  Rules            packer (high), dropper (critical)\n"
            "  Report           https://r.example/1\n");
}

// The answer has no summary, type, family, hashes, rules or report, and each of those lines is
// left out. The separating spaces stay outside the escape codes.
TEST(ShowFile, ColourStylesTheWordByToneAndDimsTheScore) {
  Value answer = Value::object({{"verdict", Value::string("suspicious")},
                                {"file", Value::string("a.pdf")},
                                {"threat_score", number("40")}});
  Rendered r = render(answer, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\x1b[1;33mSUSPICIOUS\x1b[0m  a.pdf  \x1b[2mthreat 40 of 100\x1b[0m\n");
}

// The verdict is compared as received and put in capitals just for printing. That is why
// "Malicious" looks like the red verdict but is green with status 0. A word outside the table, the
// empty one included, is treated the same way.
TEST(ShowFile, ToneTableWithoutExceptions) {
  struct Case {
    const char* verdict;
    std::string word;
    int status;
  } cases[] = {
      {"critical", "\x1b[1;31mCRITICAL\x1b[0m", 1}, {"high", "\x1b[1;31mHIGH\x1b[0m", 1},
      {"medium", "\x1b[1;33mMEDIUM\x1b[0m", 1},     {"unknown", "\x1b[1;32mUNKNOWN\x1b[0m", 0},
      {"Malicious", "\x1b[1;32mMALICIOUS\x1b[0m", 0}, {"", "\x1b[1;32m\x1b[0m", 0},
      {"not_sure", "\x1b[1;32mNOT_SURE\x1b[0m", 0},
  };
  for (const Case& c : cases) {
    Rendered r = render(Value::object({{"verdict", Value::string(c.verdict)}}), true);
    EXPECT_EQ(r.status, c.status) << c.verdict;
    // There is no file name in these answers, so the separators on both sides of it meet and leave
    // four spaces.
    EXPECT_EQ(r.out, c.word + "    \x1b[2mthreat <nil> of 100\x1b[0m\n") << c.verdict;
  }
}

// The list is cut to its first six entries before those that are not objects are dropped. In
// textSecond the text "r2" uses up one of the six places, so five rules are printed and r7 does
// not move up. When nothing is left to print, or the rules are not an array, the whole line is
// missing.
TEST(ShowFile, RulesLine) {
  Value eight = Value::array({rule("r1", "low"), rule("r2", "low"), rule("r3", "low"),
                              rule("r4", "low"), rule("r5", "low"), rule("r6", "low"),
                              rule("r7", "low"), rule("r8", "low")});
  Value textSecond = Value::array({rule("r1", "low"), Value::string("r2"), rule("r3", "low"),
                                   rule("r4", "low"), rule("r5", "low"), rule("r6", "low"),
                                   rule("r7", "low")});
  Value noSeverity = Value::array({Value::object({{"rule", Value::string("bare")}})});
  struct Case {
    Value rules;
    std::string line;  // empty: no line
  } cases[] = {
      {eight, "r1 (low), r2 (low), r3 (low), r4 (low), r5 (low), r6 (low)"},
      {textSecond, "r1 (low), r3 (low), r4 (low), r5 (low), r6 (low)"},
      {noSeverity, "bare ()"},
      {Value::array({number("1"), Value()}), ""},
      {Value::object({{"rule", Value::string("x")}}), ""},
  };
  for (const Case& c : cases) {
    Rendered r = render(Value::object({{"verdict", Value::string("low")}, {"rules", c.rules}}));
    std::string expected = "LOW    threat <nil> of 100\n";
    if (!c.line.empty()) expected += "  Rules            " + c.line + "\n";
    EXPECT_EQ(r.out, expected);
  }
}

// The text row holds the same ab12 that the full answer has under sha256: a bare text is not taken
// for the hash.
TEST(ShowFile, HashLineOnlyForAnObjectWithSha256) {
  for (const Value& hashes : {Value(), Value::string("ab12"), Value::object({{"md5", Value::string("cd")}})}) {
    Rendered r = render(Value::object({{"verdict", Value::string("clean")}, {"hashes", hashes}}));
    EXPECT_EQ(r.out, "CLEAN    threat <nil> of 100\n");
  }
}

// Control characters are dropped, but a line feed or a tab becomes a space, so a value stays on
// its line and its words stay apart. The printable rest of an escape sequence remains, as in [2J.
// A score sent as text is treated like the other values.
TEST(ShowFile, ValuesFromTheNetworkAreSanitised) {
  Value answer = Value::object({{"verdict", Value::string("clean")},
                                {"file", Value::string("a\x1b[2Jb\nc.txt")},
                                {"threat_score", Value::string("9\x1b]0;x\x07")},
                                {"family", Value::string("f\tg")}});
  EXPECT_EQ(render(answer).out,
            "CLEAN  a[2Jb c.txt  threat 9]0;x of 100\n"
            "  Family           f g\n");
}

// Quiet changes what is written and not the status, which is still 1 here.
TEST(ShowFile, QuietWritesOnlyTheVerdictLine) {
  Rendered r = render(kFull, false, true);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "MALICIOUS  invoice.exe  threat 87.50 of 100\n");
}

}  // namespace
}  // namespace ulvenark
