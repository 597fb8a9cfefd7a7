#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decode_json.h"
#include "json/document.h"
#include "json/scanner.h"

namespace ulvenark {
namespace {

// The elements of an array, in order.
std::vector<Value> elements(const Value& array) { return {array.items().begin(), array.items().end()}; }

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

TEST(JsonDocument, NumbersKeepTheTextReceived) {
  // Whatever their size: beyond the range of a double too.
  const std::vector<std::string> numbers = {
      "1234567890123456789012345", "0.10", "1e3", "-0", "1.50", "-12.5E+07", "0",
      "0e999", "1e400", "-1E-400", std::string(400, '9'), "0." + std::string(500, '1'),
  };
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    std::optional<Value> v = decodeJson("{\"n\":" + number + ",\"l\":[" + number + "]}");
    ASSERT_TRUE(v);
    EXPECT_TRUE((*v)["n"].isNumber());
    EXPECT_EQ((*v)["n"].text(), number);
    EXPECT_EQ((*v)["l"].front().text(), number);
  }
}

TEST(JsonDocument, LaterDuplicateKeyWins) {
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

TEST(JsonDocument, NullAndMissingAreAbsent) {
  std::optional<Value> v = decodeJson(R"({"n":null,"l":[null,true,null]})");
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["n"].isAbsent());
  EXPECT_TRUE((*v)["missing"].isAbsent());
  // Null elements keep their places in a list.
  std::vector<Value> list = elements((*v)["l"]);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].isAbsent());
  EXPECT_TRUE(list[1].isTrue());
  EXPECT_TRUE(list[2].isAbsent());
  EXPECT_TRUE((*v)["l"].front().isAbsent());

  std::optional<Value> null = decodeJson("null");
  ASSERT_TRUE(null);  // a document of null decodes; it is the absent answer
  EXPECT_TRUE(null->isAbsent());
  EXPECT_TRUE((*null)["any"]["deeper"].isAbsent());

  // A value made straight on a member's null, as walks in key order make them.
  const Document& doc = *v->document();
  KeyOrder order = doc.sortedKeys(v->offset());
  ASSERT_EQ(order.size(), 2u);
  Value straight(v->shared(), doc.memberValue(order[1]));  // "n"
  EXPECT_TRUE(straight.isAbsent());
  EXPECT_EQ(straight.kind(), Value::Kind::Absent);
}

TEST(JsonDocument, LookupsIntoTheWrongKindGiveAbsent) {
  std::optional<Value> v = decodeJson(R"({"s":"text","n":7,"b":true,"l":[1],"o":{"0":1}})");
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->front().isAbsent());
  EXPECT_TRUE((*v)["s"]["s"].isAbsent());
  EXPECT_TRUE((*v)["s"].front().isAbsent());
  EXPECT_TRUE((*v)["n"]["n"].isAbsent());
  EXPECT_TRUE((*v)["b"].front().isAbsent());
  EXPECT_TRUE((*v)["l"]["0"].isAbsent());
  EXPECT_EQ((*v)["l"].front().text(), "1");
  EXPECT_TRUE((*v)["o"].front().isAbsent());
  EXPECT_EQ((*v)["o"]["0"].text(), "1");
  EXPECT_TRUE(decodeJson("[]")->front().isAbsent());
}

TEST(JsonDocument, DecodesTheFirstValueAndIgnoresTheRest) {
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
      {"03e81", Value::Kind::Number, "0"},
      {"-0.5e3e", Value::Kind::Number, "-0.5e3"},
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

TEST(JsonDocument, RejectsWhatIsNotOneCompleteValue) {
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
      "1.",
      "1e",
      "1e+",
      "-.5",
      "\"\\x\"",
      "\"\\u12G4\"",
      "[1 2]",
      "{\"a\" 1}",
      "{1:2}",
      "tru",
      "nulL",
  };
  for (const std::string& json : cases) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(decodeJson(json));
  }
}

TEST(JsonDocument, NestingIsLimited) {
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

TEST(JsonDocument, StringBytesSurviveAsReceived) {
  // An escaped NUL stays inside text and keys; bytes that are not UTF-8 pass
  // through unchanged for the writer and the sanitiser to map.
  std::optional<Value> v = decodeJson("{\"s\":\"a\\u0000b\",\"k\\u0000\":1,\"bad\":\"\xff\xc3(\"}");
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)["s"].text(), std::string("a\0b", 3));
  EXPECT_EQ((*v)[std::string("k\0", 2)].text(), "1");
  EXPECT_TRUE((*v)["k"].isAbsent());
  EXPECT_EQ((*v)["bad"].text(), "\xff\xc3(");
}

TEST(JsonDocument, ScanningInPiecesGivesTheSameResult) {
  const std::vector<std::string> texts = {
      R"({"a":[1,2.5e-3,"x\"y",true,false,null],"b":{"c":"\ud83d\ude00 \ud83d"}} rest)",
      "  -12.5E+07",
      "\"lone \\udc00 and \\ud800\"",
      "[[[]]],",
      "{\"a\":1,}",
      "\"\\ud83d\\u00e9\"",
      "nulx",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Scanner::Options options{.until = Scanner::Until::FirstValue, .buildIndex = true, .mend = true};
    std::string whole = text;
    Scanner once(options);
    Scanner::Result expected = once.finish(whole.data(), whole.size());

    std::string growing;
    Scanner pieces(options);
    Scanner::Result got = Scanner::Result::NeedMore;
    for (char c : text) {
      growing += c;
      got = pieces.scan(growing.data(), growing.size());
      if (got != Scanner::Result::NeedMore) break;
    }
    if (got == Scanner::Result::NeedMore) got = pieces.finish(growing.data(), growing.size());
    EXPECT_EQ(got, expected);
    if (expected == Scanner::Result::Done) {
      std::size_t end = endOfValue(whole, once.valueStart());
      EXPECT_EQ(pieces.valueStart(), once.valueStart());
      EXPECT_EQ(growing.substr(0, end), whole.substr(0, end));  // mended alike
    }
  }
}

TEST(JsonDocument, LoneSurrogateEscapesAreValidAndReadAsReplacementCharacters) {
  const std::string fffd = "\xef\xbf\xbd";
  struct Case {
    std::string json;
    std::string text;
  } cases[] = {
      {R"("cut \ud83d")", "cut " + fffd},
      {R"("\udc00x")", fffd + "x"},
      {R"("\ud83d\u0041")", fffd + "A"},
      {R"("\ud83d\ud83d\ude00")", fffd + "\xf0\x9f\x98\x80"},
      {R"("\ud83d\n")", fffd + "\n"},
      {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<Value> v = decodeJson(c.json);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text(), c.text);
    // Checked as it stands (bridge messages, relayed bodies): valid, and left alone.
    Scanner whole({.until = Scanner::Until::End});
    EXPECT_EQ(whole.finish(c.json), Scanner::Result::Done);
  }
}

TEST(JsonDocument, KeysInByteOrderEachOnceTheLaterCounting) {
  std::optional<Value> v =
      decodeJson(R"({"b":1,"a":2,"\u0061":3,"\u00e9":4,"Z":5,"é":6,"":7,"a\u0000":8,"b":9})");
  ASSERT_TRUE(v);
  std::vector<std::string> keys;
  std::vector<std::string> values;
  const Document& doc = *v->document();
  KeyOrder order = doc.sortedKeys(v->offset());
  for (std::size_t i = 0; i < order.size(); ++i) {
    Member member{doc.memberPlace(order[i]).rawKey, Value(v->shared(), doc.memberValue(order[i]))};
    keys.push_back(unescapedKey(member));
    values.push_back(member.value.text());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"", "Z", "a", std::string("a\0", 2), "b", "\xc3\xa9"}));
  EXPECT_EQ(values, (std::vector<std::string>{"7", "5", "3", "8", "9", "6"}));
  EXPECT_EQ((*v)["a"].text(), "3");
  EXPECT_EQ((*v)["\xc3\xa9"].text(), "6");
}

TEST(JsonDocument, WithMemberAddsAStringMemberTheLaterCounting) {
  struct Case {
    const char* name;
    std::string json;
    const char* member;  // the object is this member of the value; nullptr: the value itself
    bool shared;         // something else holds the document too
    std::string raw;     // what the object with "file" is, as it stands
  };
  const std::vector<Case> cases = {
      {"members", R"({"a":1})", nullptr, false, R"({"a":1,"file":"x\u000a\""})"},
      {"no members", "{ }", nullptr, false, R"({ "file":"x\u000a\""})"},
      {"a member of that name", R"({"file":"y","a":[]})", nullptr, false, R"({"file":"y","a":[],"file":"x\u000a\""})"},
      {"space and more after the value", " \n{\"a\":1} {", nullptr, false, R"({"a":1,"file":"x\u000a\""})"},
      {"an inner object", R"({"o":{"b":2},"z":3})", "o", false, R"({"b":2,"file":"x\u000a\""})"},
      {"shared", R"({"a":1} {)", nullptr, true, R"({"a":1,"file":"x\u000a\""})"},
      {"shared inner object", R"({"o":{"b":2},"z":3})", "o", true, R"({"b":2,"file":"x\u000a\""})"},
      {"an array", "[1]", nullptr, false, "[1]"},
      {"null", "null", nullptr, false, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read with room to spare, as answers are.
    std::string bytes = c.json;
    bytes.reserve(bytes.size() + 64);
    const char* held = bytes.data();
    Scanner scanner(kDocumentScan);
    ASSERT_EQ(scanner.finish(bytes.data(), bytes.size()), Scanner::Result::Done);
    Value whole = documentOf(std::move(bytes), scanner);
    Value object = c.member ? whole[c.member] : whole;
    Value other = c.shared ? whole : Value();
    std::string otherRaw(other.raw());
    whole = Value();
    bool isObject = object.isObject();

    Value named = withMember(std::move(object), "file", "x\n\"");
    EXPECT_EQ(named.raw(), c.raw);
    if (isObject) {
      EXPECT_EQ(named["file"].text(), "x\n\"");
    }
    if (c.shared) {
      EXPECT_EQ(other.raw(), otherRaw);  // left as it was
      EXPECT_NE(named.document(), other.document());
    } else if (!named.isAbsent()) {
      EXPECT_EQ(named.document()->bytes().data(), held);  // taken over, not copied
    }
  }
}

// Every value of a document, its first byte as offset, in the order of the text.
void allValues(const Value& value, std::vector<std::size_t>& out) {
  if (value.isAbsent()) return;
  out.push_back(value.offset());
  for (const Value& item : value.items()) allValues(item, out);
  for (const Member& member : value.members()) allValues(member.value, out);
}

TEST(JsonDocument, JumpsOverListedValuesLandWhereReadingWould) {
  // Large and small values, deep and flat, strings with escaped quotes: the
  // index must give each value's end exactly as reading through it does.
  std::string big(300, 'x');
  std::string json = "{\"deep\":" + std::string(3000, '[') + "\"" + big + "\"" + std::string(3000, ']') +
                     ",\"items\":[";
  for (int i = 0; i < 200; ++i) {
    json += (i ? "," : "") + std::string(R"({"n":)") + std::to_string(i) + R"(,"s":"q\"\\)" +
            std::string(static_cast<std::size_t>(i), 'y') + R"(","l":[1,[2,[3]],{"k":")" + big + R"("}]})";
  }
  json += "],\"num\":" + std::string(200, '7') + ",\"tail\":{}}";
  std::optional<Value> v = decodeJson(json);
  ASSERT_TRUE(v);
  std::vector<std::size_t> offsets;
  allValues(*v, offsets);
  ASSERT_GT(offsets.size(), 1000u);
  for (std::size_t at : offsets) {
    ASSERT_EQ(v->document()->endOf(at), endOfValue(json, at)) << "value at " << at;
  }
  // A hint carried from one value to the next, forwards as views read and
  // backwards, lands in the same places.
  for (bool backwards : {false, true}) {
    std::vector<std::size_t> order = offsets;
    if (backwards) std::reverse(order.begin(), order.end());
    std::size_t hint = 0;
    for (std::size_t at : order) {
      ASSERT_EQ(v->document()->endOf(at, hint), endOfValue(json, at)) << "value at " << at;
    }
  }
  EXPECT_EQ(elements((*v)["items"]).back()["n"].text(), "199");
  EXPECT_EQ((*v)["num"].text(), std::string(200, '7'));
  EXPECT_TRUE((*v)["tail"].isObject());
}

TEST(JsonDocument, KeyOrderMatchesAnOrderedMapOnManyAwkwardKeys) {
  // Keys from a few pieces that share long starts, end inside one another,
  // hold NUL and escapes, and repeat: the order and the member that counts
  // must be what an ordered map of the unescaped keys gives.
  const std::vector<std::pair<std::string, std::string>> pieces = {
      {"a", "a"}, {"\\u0061", "a"}, {"\\u0000", std::string(1, '\0')}, {"b", "b"},
      {"\\u00e9", "\xc3\xa9"}, {"\xc3\xa9", "\xc3\xa9"}, {"abc", "abc"}, {"~", "~"}};
  std::map<std::string, int> expected;
  std::string json = "{";
  unsigned seed = 7;
  for (int i = 0; i < 3000; ++i) {
    std::string raw, key;
    int length = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 7;
    for (int j = 0; j < length; ++j) {
      const auto& piece = pieces[((seed = seed * 1103515245 + 12345) >> 16) % pieces.size()];
      raw += piece.first;
      key += piece.second;
    }
    json += (i ? "," : "") + std::string("\"") + raw + "\":" + std::to_string(i);
    expected[key] = i;  // the later member counts
  }
  std::optional<Value> v = decodeJson(json + "}");
  ASSERT_TRUE(v);
  const Document& doc = *v->document();
  KeyOrder order = doc.sortedKeys(v->offset());
  std::vector<std::pair<std::string, int>> got;
  for (std::size_t i = 0; i < order.size(); ++i) {
    Member member{doc.memberPlace(order[i]).rawKey, Value(v->shared(), doc.memberValue(order[i]))};
    got.emplace_back(unescapedKey(member), std::stoi(member.value.text()));
  }
  std::vector<std::pair<std::string, int>> want(expected.begin(), expected.end());
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace ulvenark
