/*
 * Compares the JSON writer's output byte for byte in compact, indented, terminal-safe and
 * HTML-safe styles. The early tests go through toJson, on values built by hand or decoded from
 * text with awkward escapes and bytes. The last two drive JsonWriter itself: value() produces text
 * that reaches the sink in pieces, and flush() must follow to hand over the rest.
 */
#include "json/writer.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "json_values.h"

namespace ulvenark {
namespace {

// The terminal form escapes DEL, C1 and bidirectional controls and leaves < > & raw; the HTML form
// does the reverse. Both escape C0 controls, U+2028, U+2029 and bytes that are not UTF-8.
constexpr JsonStyle kCompact{.indent = false, .escapes = JsonEscapes::Terminal};
constexpr JsonStyle kIndented{.indent = true, .escapes = JsonEscapes::Terminal};
constexpr JsonStyle kHtml{.indent = false, .escapes = JsonEscapes::Html};

TEST(JsonWriter, CompactAndIndentedLayout) {
  struct Case {
    const char* name;
    Value value;
    std::string compact;
    std::string indented;
  };
  // Members are given as c, b, a and must come out sorted. Empty arrays and objects stay on one
  // line even when indented, and an absent element is written as null, so its neighbours keep
  // their positions.
  const std::vector<Case> cases = {
      {"nested sample",
       Value::object({
           {"c", Value::string("s")},
           {"b", Value::array({Value::boolean(true), Value::object({}), Value::array({}), Value(),
                               Value::array({number("2")})})},
           {"a", Value::object({{"n", number("1.50")}, {"m", Value::boolean(false)}})},
       }),
       R"({"a":{"m":false,"n":1.50},"b":[true,{},[],null,[2]],"c":"s"})",
       "{\n"
       "  \"a\": {\n"
       "    \"m\": false,\n"
       "    \"n\": 1.50\n"
       "  },\n"
       "  \"b\": [\n"
       "    true,\n"
       "    {},\n"
       "    [],\n"
       "    null,\n"
       "    [\n"
       "      2\n"
       "    ]\n"
       "  ],\n"
       "  \"c\": \"s\"\n"
       "}"},
      {"keys in byte order",
       Value::object({{"\xc3\xa9", number("3")}, {"a", number("2")},
                      {"Z", number("1")}}),
       "{\"Z\":1,\"a\":2,\"\xc3\xa9\":3}", "{\n  \"Z\": 1,\n  \"a\": 2,\n  \"\xc3\xa9\": 3\n}"},
      {"absent", Value(), "null", "null"},
      {"empty object", Value::object({}), "{}", "{}"},
      {"empty array", Value::array({}), "[]", "[]"},
      {"string", Value::string("a b"), "\"a b\"", "\"a b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toJson(c.value, kCompact), c.compact);
    EXPECT_EQ(toJson(c.value, kIndented), c.indented);
  }
}

TEST(JsonWriter, StringEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string terminal;  // written in the terminal-safe form
    std::string html;      // written in the HTML-safe form
  };
  const std::vector<Case> cases = {
      {"html characters", "<a href>&amp;", R"("<a href>&amp;")",
       R"("\u003ca href\u003e\u0026amp;")"},
      {"quote and backslash", "say \"a\\b\"", R"("say \"a\\b\"")", R"("say \"a\\b\"")"},
      {"short escapes", "\n\r\t\b\f", R"("\n\r\t\b\f")", R"("\n\r\t\b\f")"},
      {"other C0 controls in lower-case hex", std::string("\0\x01\x1b\x1f", 4),
       R"("\u0000\u0001\u001b\u001f")", R"("\u0000\u0001\u001b\u001f")"},
      {"DEL", "a\x7f", R"("a\u007f")", "\"a\x7f\""},
      {"C1 controls, first, NEL, CSI and last", "\xc2\x80\xc2\x85\xc2\x9b" "2J\xc2\x9f",
       R"("\u0080\u0085\u009b2J\u009f")", "\"\xc2\x80\xc2\x85\xc2\x9b" "2J\xc2\x9f\""},
      {"bidirectional controls", "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9",
       R"("\u061c\u200e\u200f\u202a\u202e\u2066\u2069")",
       "\"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9\""},
      {"neighbours of the escaped ranges raw",
       "\xc2\xa0\xd8\x9b\xe2\x80\x8d\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
       "\"\xc2\xa0\xd8\x9b\xe2\x80\x8d\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\"",
       "\"\xc2\xa0\xd8\x9b\xe2\x80\x8d\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa\""},
      {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9", R"("a\u2028b\u2029")",
       R"("a\u2028b\u2029")"},
      {"valid UTF-8 raw", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\"",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\""},
      {"stray bytes", "a\xff" "b\x80", R"("a\ufffdb\ufffd")", R"("a\ufffdb\ufffd")"},
      {"truncated sequence", "\xe2\x82(", R"("\ufffd\ufffd(")", R"("\ufffd\ufffd(")"},
      {"truncated at the end", "x\xf0\x9f\x98", R"("x\ufffd\ufffd\ufffd")",
       R"("x\ufffd\ufffd\ufffd")"},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf", R"("\ufffd\ufffd\ufffd\ufffd\ufffd")",
       R"("\ufffd\ufffd\ufffd\ufffd\ufffd")"},
      {"encoded surrogate", "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")", R"("\ufffd\ufffd\ufffd")"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")",
       R"("\ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toJson(Value::string(c.text), kCompact), c.terminal);
    EXPECT_EQ(toJson(Value::string(c.text), kIndented), c.terminal);
    EXPECT_EQ(toJson(Value::string(c.text), kHtml), c.html);
  }
}

TEST(JsonWriter, EscapesInTheAnswerAreWrittenAsTheFormSays) {
  // An answer may spell these characters as escapes itself: in the
  // terminal-safe form a terminal never sees them raw, in keys as in values.
  std::optional<Value> v = decodeJson(R"({"\u009b2J":"\u001b]52;c;x\u0007\u009b\u202e\u007f\u003c"})");
  ASSERT_TRUE(v);
  EXPECT_EQ(toJson(*v, kCompact), R"({"\u009b2J":"\u001b]52;c;x\u0007\u009b\u202e\u007f<"})");
  EXPECT_EQ(toJson(*v, kHtml),
            "{\"\xc2\x9b" "2J\":\"\\u001b]52;c;x\\u0007\xc2\x9b\xe2\x80\xae\x7f\\u003c\"}");
}

TEST(JsonWriter, KeysAreEscapedLikeStrings) {
  // One key covers three rules: < and > are escaped in the HTML form only, the newline and the
  // stray byte in both.
  Value v = Value::object({{"<k>\n\xff", number("1")}});
  EXPECT_EQ(toJson(v, kCompact), R"({"<k>\n\ufffd":1})");
  EXPECT_EQ(toJson(v, kHtml), R"({"\u003ck\u003e\n\ufffd":1})");
}

TEST(JsonWriter, KeysTheSameOnceMendedAreOneKeyTheLaterCounting) {
  // Bytes that are not UTF-8 are written as U+FFFD, so keys that differ only
  // there would come out as the same key twice: they are one key, in the
  // order of the text they are written as.
  struct Case {
    std::string json;
    std::string written;
  } cases[] = {
      {"{\"\xff\":1,\"\xef\xbf\xbd\":2}", "{\"\xef\xbf\xbd\":2}"},
      {"{\"\xef\xbf\xbd\":1,\"\xff\":2}", R"({"\ufffd":2})"},
      {"{\"\\ud800\":1,\"\xfe\":2,\"\\ufffd\":3}", "{\"\xef\xbf\xbd\":3}"},
      {"{\"\xff\":1,\"\xf0\x9f\x98\x80\":2,\"\xef\xbf\xbc\":3,\"a\":4}",
       "{\"a\":4,\"\xef\xbf\xbc\":3,\"\\ufffd\":1,\"\xf0\x9f\x98\x80\":2}"},
      {"{\"k\xe2\x82\":1,\"k\\ufffd\\ufffd\":2,\"k\\ufffd\":3}", "{\"k\xef\xbf\xbd\":3,\"k\xef\xbf\xbd\xef\xbf\xbd\":2}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<Value> v = decodeJson(c.json);
    ASSERT_TRUE(v);
    EXPECT_EQ(toJson(*v, kCompact), c.written);
  }
}

TEST(JsonWriter, DecodedAnswersRoundTrip) {
  const std::size_t depth = static_cast<std::size_t>(kMaxDepth);
  // Byte equality holds only because each input is already compact, has its keys sorted and spells
  // its escapes as the writer does. The last row nests to kMaxDepth, the deepest the decoder
  // accepts.
  const std::vector<std::string> cases = {
      R"({"n":1234567890123456789012345})",
      R"([0.10,-0,1e3,1.50,-12.5E+07,1E-2])",
      R"({"a":null,"b":[null,{"c":"\u2028"}],"d":"\"\\\n\u0000"})",
      std::string(depth, '[') + std::string(depth, ']'),
  };
  for (const std::string& json : cases) {
    SCOPED_TRACE(json.substr(0, 80));
    std::optional<Value> v = decodeJson(json);
    ASSERT_TRUE(v);
    EXPECT_EQ(toJson(*v, kCompact), json);
  }
}

TEST(JsonWriter, LargeValuesGoOutInBoundedPieces) {
  // Many small values, and one string larger than a piece: the pieces join up
  // to the whole text, and none grows much past the piece size.
  std::string items = "[";
  for (int i = 0; i < 100000; ++i) items += (i ? "," : "") + std::string(R"({"k":"v\u00e9","n":)") + std::to_string(i) + "}";
  // A single string three pieces long forces a cut inside a value, and the separator at its end is
  // written as a six-character escape.
  std::string longString = "\"" + std::string(3 * JsonWriter::kPieceBytes, 'x') + "\u2028\"";
  for (const std::string& json : {items + "]", longString}) {
    std::optional<Value> v = decodeJson(json);
    ASSERT_TRUE(v);
    for (bool indent : {false, true}) {
      std::vector<std::string> pieces;
      {
        JsonWriter writer({.indent = indent}, [&](std::string_view piece) { pieces.emplace_back(piece); });
        writer.value(*v);
        // Without this the text still held would be missing from the joined result: the destructor
        // does not write it.
        writer.flush();
      }
      std::string joined;
      for (const std::string& piece : pieces) {
        // A piece may overrun the limit, but by no more than 64 bytes.
        EXPECT_LE(piece.size(), JsonWriter::kPieceBytes + 64);
        joined += piece;
      }
      // Rules out a writer that collects everything and hands it over once.
      EXPECT_GT(pieces.size(), 2u);
      EXPECT_EQ(joined, toJson(*v, {.indent = indent}));
      EXPECT_EQ(toJson(*decodeJson(joined), {}), toJson(*v, {}));
    }
  }
}

// A sink that runs out of memory: flush() says so, and a writer that goes
// with text still held (on the way out of that very failure) writes nothing.
TEST(JsonWriter, FailingSinkThrowsFromFlushNeverFromTheDestructor) {
  std::optional<Value> v = decodeJson(R"({"a":[1,2]})");
  ASSERT_TRUE(v);
  int calls = 0;
  auto outOfMemory = [&](std::string_view) {
    ++calls;
    throw std::bad_alloc();
  };
  {
    JsonWriter writer({}, outOfMemory);
    // This short text must be held back whole: a sink call here would throw before flush() is
    // reached.
    writer.value(*v);
    EXPECT_THROW(writer.flush(), std::bad_alloc);
  }
  {
    JsonWriter writer({}, outOfMemory);
    // No flush here, so the writer is destroyed still holding text. An exception leaving a
    // destructor would normally end the program.
    writer.value(*v);
  }
  // The one call is the first writer's flush(): neither destructor tried the sink, and neither did
  // value().
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace ulvenark
