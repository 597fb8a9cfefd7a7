#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/document.h"

namespace ulvenark {
namespace {

// `levels` nested arrays around one number, closed again: a complete document.
std::string nestedArrays(std::size_t levels) {
  return std::string(levels, '[') + "1" + std::string(levels, ']');
}

// `levels` nested objects, each with the one member "a".
std::string nestedObjects(std::size_t levels) {
  std::string json;
  for (std::size_t i = 0; i < levels; ++i) json += "{\"a\":";
  return json + "1" + std::string(levels, '}');
}

TEST(JsonIn, NumbersKeepTheTextReceived) {
  const std::vector<std::string> numbers = {
      "1234567890123456789012345", "0.10", "1e3", "-0", "1.50", "-12.5E+07", "0",
  };
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    std::optional<Value> v = decodeJson("{\"n\":" + number + ",\"l\":[" + number + "]}");
    ASSERT_TRUE(v);
    EXPECT_TRUE((*v)["n"].isNumber());
    EXPECT_EQ((*v)["n"].text(), number);
    EXPECT_EQ((*v)["l"][0].text(), number);
  }
}

TEST(JsonIn, LaterDuplicateKeyWins) {
  struct Case {
    const char* json;
    const char* member;  // the text the member "a" must hold, or nullptr for absent
  };
  const std::vector<Case> cases = {
      {R"({"a":"first","a":"second"})", "second"},
      {R"({"a":"first","b":1,"a":"third"})", "third"},
      {R"({"a":"first","a":null})", nullptr},
      {R"({"a":null,"a":"later"})", "later"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<Value> v = decodeJson(c.json);
    ASSERT_TRUE(v);
    if (c.member) {
      EXPECT_EQ((*v)["a"].text(), c.member);
    } else {
      EXPECT_TRUE((*v)["a"].isAbsent());
    }
  }
  // A repeated object member is replaced whole, not merged.
  std::optional<Value> v = decodeJson(R"({"o":{"x":1},"o":{"y":2}})");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["o"]["x"].isAbsent());
  EXPECT_EQ((*v)["o"]["y"].text(), "2");
}

TEST(JsonIn, NullAndMissingAreAbsent) {
  std::optional<Value> v = decodeJson(R"({"n":null,"l":[null,true,null]})");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["n"].isAbsent());
  EXPECT_TRUE((*v)["missing"].isAbsent());
  // Null elements keep their places in a list.
  ASSERT_EQ((*v)["l"].items().size(), 3u);
  EXPECT_TRUE((*v)["l"][0].isAbsent());
  EXPECT_TRUE((*v)["l"][1].isTrue());
  EXPECT_TRUE((*v)["l"][2].isAbsent());

  std::optional<Value> null = decodeJson("null");
  ASSERT_TRUE(null);  // a document of null decodes; it is the absent answer
  EXPECT_TRUE(null->isAbsent());
  EXPECT_TRUE((*null)["any"]["deeper"].isAbsent());
}

TEST(JsonIn, LookupsIntoTheWrongKindGiveAbsent) {
  std::optional<Value> v = decodeJson(R"({"s":"text","n":7,"b":true,"l":[1],"o":{"0":1}})");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)[0].isAbsent());
  EXPECT_TRUE((*v)["s"]["s"].isAbsent());
  EXPECT_TRUE((*v)["s"][0].isAbsent());
  EXPECT_TRUE((*v)["n"]["n"].isAbsent());
  EXPECT_TRUE((*v)["b"][0].isAbsent());
  EXPECT_TRUE((*v)["l"]["0"].isAbsent());
  EXPECT_TRUE((*v)["l"][1].isAbsent());
  EXPECT_TRUE((*v)["o"][0].isAbsent());
  EXPECT_EQ((*v)["o"]["0"].text(), "1");
}

TEST(JsonIn, DecodesTheFirstValueAndIgnoresTheRest) {
  struct Case {
    std::string json;
    Value::Kind kind;
    std::string member;  // text of the member "a" (objects) or of the value itself
  };
  const std::vector<Case> cases = {
      {R"({"a":"x"})", Value::Kind::Object, "x"},
      {" \t\r\n{\"a\":\"x\"}", Value::Kind::Object, "x"},
      {R"({"a":"x"} <html>junk)", Value::Kind::Object, "x"},
      {R"({"a":"x"}{"a":"y"})", Value::Kind::Object, "x"},
      {R"({"a":"x"}])", Value::Kind::Object, "x"},
      {std::string("{\"a\":\"x\"}\0{", 11), Value::Kind::Object, "x"},
      {"\"escapes \\\" \\\\ \\/ \\n \\u00e9 \\ud83d\\ude00\"", Value::Kind::String,
       "escapes \" \\ / \n \xc3\xa9 \xf0\x9f\x98\x80"},
      {"12 34", Value::Kind::Number, "12"},
      {"[1,2]x", Value::Kind::Array, ""},
      {"true false", Value::Kind::Bool, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<Value> v = decodeJson(c.json);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->kind(), c.kind);
    EXPECT_EQ(c.kind == Value::Kind::Object ? (*v)["a"].text() : v->text(), c.member);
  }
}

TEST(JsonIn, RejectsWhatIsNotOneCompleteValue) {
  const std::vector<std::string> cases = {
      "",
      " \n\t ",
      "{\"a\":1",
      "{\"a\":",
      "{\"a\"",
      "[1,",
      "[1,]",
      "{\"a\":1,}",
      "\"unterminated",
      "\"raw\ncontrol\"",
      "<html><body>Bad Gateway</body></html>",
      "{'a':1}",
      "nul",
      "-",
      std::string("\0{}", 3),
      // Beyond the range of a double: rejected by the reader even with numbers kept
      // as text. Accepted: no service sends such numbers.
      "1e400",
      "{\"a\":[1e400]}",
      std::string(310, '9'),
  };
  for (const std::string& json : cases) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(decodeJson(json));
  }
}

TEST(JsonIn, NestingIsLimited) {
  const auto limit = static_cast<std::size_t>(kMaxDepth);
  struct Case {
    std::string json;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {nestedArrays(limit), true},
      {nestedObjects(limit), true},
      {nestedArrays(limit + 1), false},
      {nestedObjects(limit + 1), false},
      {nestedArrays(1'000'000), false},
      {nestedObjects(1'000'000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json.size());
    EXPECT_EQ(decodeJson(c.json).has_value(), c.accepted);
  }
  std::optional<Value> deepest = decodeJson(nestedObjects(limit));
  ASSERT_TRUE(deepest);
  Value v = *deepest;
  for (std::size_t i = 0; i < limit; ++i) v = v["a"];
  EXPECT_EQ(v.text(), "1");
}

TEST(JsonIn, StringBytesSurviveAsReceived) {
  // An escaped NUL stays inside text and keys; bytes that are not UTF-8 pass
  // through unchanged for the writer and the sanitiser to map.
  std::optional<Value> v = decodeJson("{\"s\":\"a\\u0000b\",\"k\\u0000\":1,\"bad\":\"\xff\xc3(\"}");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["s"].text(), std::string("a\0b", 3));
  EXPECT_EQ((*v)[std::string("k\0", 2)].text(), "1");
  EXPECT_TRUE((*v)["k"].isAbsent());
  EXPECT_EQ((*v)["bad"].text(), "\xff\xc3(");
}

}  // namespace
}  // namespace ulvenark
