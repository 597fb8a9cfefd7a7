/*
 * Checks the two pieces that deal with verdicts and sources: verdictTone, which turns a verdict
 * word into a tone number, and sources, which prints who listed an indicator and who gave no
 * answer. The tone is tried with plain text and with decoded JSON values. The source lines are
 * compared as whole text, without colour.
 */
#include "checks/verdict.h"

#include <gtest/gtest.h>

#include "json_values.h"

namespace ulvenark {
namespace {

// Tone 1 is for high, critical and malicious, 2 for medium and suspicious, and 0 for the rest.
// Capitals or a trailing space are enough to give 0.
TEST(VerdictTone, WholeWordComparedExactly) {
  struct Case {
    const char* verdict;
    int tone;
  } cases[] = {
      {"high", 1},      {"critical", 1},   {"malicious", 1}, {"medium", 2},
      {"suspicious", 2}, {"clean", 0},     {"", 0},          {"Malicious", 0},
      {"HIGH", 0},       {"Suspicious", 0}, {"malicious ", 0}, {"very_bad", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(verdictTone(c.verdict), c.tone) << c.verdict;
}

// An answer's verdict is compared as str() gives it.
TEST(VerdictTone, OfAnAnswersValue) {
  struct Case {
    std::string json;
    int tone;
  } cases[] = {
      {R"("malicious")", 1},
      {R"("\u006dalicious")", 1},
      {R"("suspicious\u200b")", 2},
      {R"("suspicious!")", 0},
      {R"(["high"])", 0},
      {"\"" + std::string(100'000, 'x') + "\"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(verdictTone(*decodeJson(c.json)), c.tone) << c.json.substr(0, 20);
  EXPECT_EQ(verdictTone(Value()), 0);
}

Value src(Value::Object members) { return Value::object(std::move(members)); }
Value text(const char* s) { return Value::string(s); }
Value flag(bool b) { return Value::boolean(b); }

// A source counts as listed when listed is the boolean true and answered is not the boolean false.
// With answered false it goes to the second line, whatever listed says. Texts and numbers in place
// of booleans count for neither line.
TEST(Sources, ListedAndSilentLines) {
  // In the case for sanitised values the literal is split before b, because b is a hex digit and
  // would otherwise become part of the \x8b escape.
  struct Case {
    const char* name;
    Value list;
    std::string out;
  } cases[] = {
      {"absent", Value(), "  Listed by        no source\n"},
      {"not an array", src({{"source", text("a")}, {"listed", flag(true)}}),
       "  Listed by        no source\n"},
      {"listed with and without detail, in order",
       Value::array({src({{"source", text("a")}, {"listed", flag(true)}, {"detail", text("botnet")}}),
                     src({{"source", text("b")}, {"listed", flag(true)}})}),
       "  Listed by        a (botnet); b ()\n"},
      {"answered false wins over listed true",
       Value::array({src({{"source", text("a")}, {"answered", flag(false)}, {"listed", flag(true)}}),
                     src({{"source", text("b")}, {"answered", flag(false)}})}),
       "  Listed by        no source\n  Did not answer   a, b\n"},
      {"only booleans count",
       Value::array({src({{"source", text("a")}, {"answered", text("false")}, {"listed", text("true")}}),
                     src({{"source", text("b")}, {"answered", number("0")}, {"listed", number("1")}}),
                     src({{"source", text("c")}, {"answered", flag(true)}, {"listed", flag(false)}}),
                     text("d"), Value()}),
       "  Listed by        no source\n"},
      {"values sanitised",
       Value::array({src({{"source", text("a\x1b[31m")}, {"listed", flag(true)}, {"detail", text("x\ny")}}),
                     src({{"source", text("\t\xe2\x80\x8b" "b")}, {"answered", flag(false)}})}),
       "  Listed by        a[31m (x y)\n  Did not answer    b\n"},
      {"one silent source without a name: no line",
       Value::array({src({{"source", text("\x1b")}, {"answered", flag(false)}})}),
       "  Listed by        no source\n"},
      {"two silent sources without names: their separator",
       Value::array({src({{"answered", flag(false)}}), src({{"answered", flag(false)}})}),
       "  Listed by        no source\n  Did not answer   , \n"},
  };
  for (const Case& c : cases) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err}, false);
    // Listed sources are joined with "; " and silent ones with ", ". The second line depends on
    // the joined text being non-empty: one nameless source gives nothing and no line, while two
    // give ", " and so a line.
    sources(io, c.list);
    EXPECT_EQ(out.text(), c.out) << c.name;
  }
}

}  // namespace
}  // namespace ulvenark
