/*
 * Covers both directions of a log check: LogsBody, which gives out the request in slices, and
 * logsStatus with showLogs, which turn the answer into a status and a view. The body test takes
 * the JSON writer as its reference and compares the joined slices with the text that toJson gives
 * for the same object. The view tests build answers from small helpers and compare whole outputs,
 * so spacing and escape codes count.
 */
#include "checks/logs.h"

#include <gtest/gtest.h>

#include "render.h"

#include "json/writer.h"
#include "present/display.h"
#include "json_values.h"

namespace ulvenark {
namespace {

Value s(std::string text) { return Value::string(std::move(text)); }
// Takes the number as text and not as a double, so that 2.0, 2e0 and a value beyond 64 bits reach
// the view as they are spelled.
Value n(std::string text) { return number(std::move(text)); }

Rendered render(const Value& answer, bool colour = false, bool quiet = false) {
  return render(logsStatus, showLogs, answer, colour, quiet);
}

// Everything the body gives, read in slices of `step` bytes.
std::string readAll(LogsBody& body, std::size_t step) {
  std::string out;
  std::string slice(step, '\0');
  while (true) {
    // A count of 0 marks the end of the body. This n hides the helper function of the same name
    // for the rest of the loop.
    std::size_t n = body.read(slice.data(), step).value();
    if (n == 0) return out;
    // Just the first n bytes are new: the slice is reused, and a short read leaves bytes of the
    // previous one behind them.
    out.append(slice, 0, n);
  }
}

// The body is the request object written by the JSON writer, byte for byte,
// whatever the names and texts hold and however it is read.
TEST(LogsBody, SameAsTheWrittenObject) {
  using Log = std::pair<std::string, std::string>;
  // Each round adds a two-byte character, a <, a three-byte character and a line feed. That is 7
  // bytes, and 280,001 with the leading letter, so the text is longer than the largest slice.
  std::string longText = "a";  // code points across every place where a slice could end
  for (int i = 0; i < 40'000; ++i) longText += "\xc3\xa9<\xe2\x80\xa8\n";
  const std::vector<std::vector<Log>> cases = {
      {{"stdin", "GET /a\n"}},
      {{"a.log", "<script>&\"quoted\"\\ \t\r\x01\x7f caf\xc3\xa9 \xe2\x80\xa8"}, {"b\xff.log", ""}},
      {{"x", std::string(3000, '<')}, {"y", "\xf0\x9f\x98\x80"}, {"z", "\"}"}},
      {{"long, escaped in slices", longText}},
  };
  for (const auto& logs : cases) {
    Value::Array items;
    for (const auto& [name, text] : logs) {
      items.push_back(Value::object({{"name", Value::string(name)}, {"text", Value::string(text)}}));
    }
    std::string expected =
        toJson(Value::object({{"logs", Value::array(items)}}), {.indent = false, .escapes = JsonEscapes::Html});
    // Reading one byte at a time cuts inside every escape and every multi-byte character, while
    // 65,536 bytes take a short body in one slice. Reading uses a body up, so each step size needs
    // a fresh one.
    for (std::size_t step : {1u, 7u, 65536u}) {
      LogsBody body;
      for (const auto& [name, text] : logs) body.add(name, text);
      // The size is asked for before the first read and must be the length of the written JSON,
      // escapes included, not that of the texts added.
      EXPECT_EQ(body.size(), expected.size());
      EXPECT_EQ(readAll(body, step), expected) << "read " << step << " at a time";
    }
  }
}

// Levels 1 and 2 are red and 3 is yellow, each with status 1; the other rows are green with 0. The
// level must be spelled as that whole number, so 2.0, 2e0 and the text "2" do not count. The
// longest number is 2 to the power of 64 plus 2: if it wrapped round in 64 bits it would become 2
// and turn red.
TEST(ShowLogs, LevelChoosesToneAndStatus) {
  const std::string red = "\x1b[1;31mX\x1b[0m  \x1b[2m7 of 100\x1b[0m\n";
  const std::string yellow = "\x1b[1;33mX\x1b[0m  \x1b[2m7 of 100\x1b[0m\n";
  const std::string green = "\x1b[1;32mX\x1b[0m  \x1b[2m7 of 100\x1b[0m\n";
  struct Case {
    Value level;
    std::string line;
    int status;
  } cases[] = {
      {n("1"), red, 1},         {n("2"), red, 1},      {n("3"), yellow, 1},
      {n("0"), green, 0},       {n("4"), green, 0},    {n("-1"), green, 0},
      {Value(), green, 0},      {s("2"), green, 0},    {n("2.0"), green, 0},
      {n("2e0"), green, 0},     {n("18446744073709551618"), green, 0},
  };
  for (const Case& c : cases) {
    // The verdict is the same word in each row, so the colour can come from the level alone.
    Rendered r =
        render(Value::object({{"level", c.level}, {"verdict", s("x")}, {"score", n("7")}}), true);
    EXPECT_EQ(r.out, c.line) << shown(c.level);
    EXPECT_EQ(r.status, c.status) << shown(c.level);
  }
}

Value line(std::string log, Value number, std::string text) {
  return Value::object(
      {{"log", s(std::move(log))}, {"line", number}, {"text", s(std::move(text))}});
}

// The finding with probably_harmless set to false still prints "harmless" in place of its
// severity, whereas the one with an empty text there keeps "medium". Of the two lines in the first
// finding just the first is shown.
TEST(ShowLogs, WholeViewInOrder) {
  Value answer = Value::object({
      {"level", n("2")},
      {"verdict", s("high")},
      {"score", s("81\n")},
      {"headline", s("Attacks\x1b[31m found")},
      {"summary", s("Two kinds of attack.")},
      {"findings",
       Value::array({
           Value::object({{"severity", s("critical")},
                          {"title", s("SQL\tinjection")},
                          {"lines", Value::array({line("app.log", n("12"), "GET /?q=1\x07"),
                                                  line("app.log", n("13"), "second")})}}),
           Value::object({{"severity", s("high")},
                          {"probably_harmless", Value::boolean(false)},
                          {"title", s("Scanner")},
                          {"lines", Value::array({})}}),
           s("not an object"),
           Value::object({{"severity", s("unexpectedly long")},
                          {"title", s("T")},
                          {"lines", Value::array({s("not an object")})}}),
           Value::object(
               {{"severity", s("medium")}, {"probably_harmless", s("")}, {"title", s("X")}}),
       })},
      {"next_steps", Value::array({Value::object({{"action", s("Block 203.0.113.9")}}), s("x"),
                                   Value::object({{"action", s("Patch")}})})},
  });
  Rendered r = render(answer);
  // Entries that are not objects are handled in two ways: such a finding is skipped, but such a
  // next step keeps its number and prints an empty text. An empty array of lines still gives a row
  // of twelve spaces, while a finding without that member gives none. A severity longer than its
  // column is not cut and pushes the title to the right.
  EXPECT_EQ(r.out,
            "HIGH  81  of 100\n"
            "Attacks[31m found\n"
            "Two kinds of attack.\n"
            "\nFindings\n"
            "  critical  SQL injection\n"
            "            app.log:12 GET /?q=1\n"
            "  harmless  Scanner\n"
            "            \n"
            "  unexpectedly long T\n"
            "            :<nil> \n"
            "  medium    X\n"
            "\nWhat to do\n"
            "  1. Block 203.0.113.9\n"
            "  2. \n"
            "  3. Patch\n");
  EXPECT_EQ(r.status, 1);

  // Quiet keeps the verdict and the headline.
  EXPECT_EQ(render(answer, false, true).out, "HIGH  81  of 100\nAttacks[31m found\n");
  // Nothing but absent members.
  EXPECT_EQ(render(Value::object({{"findings", Value::array({})}, {"next_steps", s("x")}})).out,
            "  <nil> of 100\n");
}

// The severity is padded to nine characters before the escape codes go round it. Padding the
// styled text would count the invisible bytes of the codes and shift the titles. "Critical" with a
// capital gets no colour, and neither does "harmless".
TEST(ShowLogs, SeverityColoursWithPaddingInside) {
  auto finding = [](std::string severity, Value harmless = Value()) {
    return Value::object({{"severity", s(std::move(severity))},
                          {"probably_harmless", harmless},
                          {"title", s("T")},
                          {"lines", Value::array({line("a.log", n("3"), "text")})}});
  };
  Value answer = Value::object({
      {"headline", s("H")},
      {"findings", Value::array({finding("critical"), finding("high"), finding("medium"),
                                 finding("Critical"), finding("critical", Value::boolean(false))})},
  });
  // Twelve spaces are the indent of 2, the severity column of 9 and the gap of 1, which puts the
  // place under the title.
  const std::string place = "            \x1b[2ma.log:3\x1b[0m text\n";
  EXPECT_EQ(render(answer, true).out,
            "\x1b[1;32m\x1b[0m  \x1b[2m<nil> of 100\x1b[0m\n"
            "\x1b[1mH\x1b[0m\n"
            "\nFindings\n"
            "  \x1b[1;31mcritical \x1b[0m T\n" + place +
            "  \x1b[31mhigh     \x1b[0m T\n" + place +
            "  \x1b[33mmedium   \x1b[0m T\n" + place +
            "  Critical  T\n" + place +
            "  harmless  T\n" + place);
}

// With 15 findings there is no closing line; 16 and 17 print the same fifteen and then "and 1
// more" and "and 2 more". Titles count from 0, so the last one shown is 14.
TEST(ShowLogs, AtMostFifteenFindings) {
  for (int count : {15, 16, 17}) {
    Value::Array findings;
    std::string expected = "\nFindings\n";
    for (int i = 0; i < count; ++i) {
      findings.push_back(Value::object({{"severity", s("low")}, {"title", s(std::to_string(i))}}));
      if (i < 15) expected += "  low       " + std::to_string(i) + "\n";
    }
    if (count > 15) expected += "  and " + std::to_string(count - 15) + " more, see --json\n";
    Rendered r = render(Value::object({{"findings", Value::array(findings)}}));
    EXPECT_EQ(r.out, "  <nil> of 100\n" + expected) << count;
  }
}

TEST(ShowLogs, LineTextCutAt160CodePoints) {
  // This is 160 code points in 320 bytes, so a limit counted in bytes would cut it in the middle.
  // The ellipsis comes on top of the 160.
  std::string e160;
  for (int i = 0; i < 160; ++i) e160 += "\u00E9";
  struct Case {
    std::string text;
    std::string shown;
  } cases[] = {
      {e160, e160},
      {e160 + "x", e160 + "\u2026"},
      {e160 + "\x1b", e160},  // counted after sanitising
      {"", ""},
  };
  for (const Case& c : cases) {
    // The finding has no severity, and its column is filled with blanks, so the title still starts
    // in the usual place.
    Value finding =
        Value::object({{"title", s("T")}, {"lines", Value::array({line("l", n("1"), c.text)})}});
    Rendered r = render(Value::object({{"findings", Value::array({finding})}}));
    EXPECT_EQ(r.out,
              "  <nil> of 100\n\nFindings\n            T\n            l:1 " + c.shown + "\n");
  }
}

}  // namespace
}  // namespace ulvenark
