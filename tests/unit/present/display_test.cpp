/*
 * Checks how a Value becomes text for the terminal. displayForm() renders the raw form, sanitize()
 * deals with control, format and invalid bytes, and str() and shown() give the sanitised result,
 * differing below in what they make of an absent value. Values come from the Value factories or
 * from decodeJson(), so that text still written with escapes is covered too. sameShown() and
 * shownIs() are then held to agree with what str() gives. The tests are tables without shared
 * state, and a row's name is printed when its expectation fails.
 */
#include "present/display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json_values.h"

namespace ulvenark {
namespace {

Value text(const char* s) { return Value::string(s); }
// Takes the number as its source text rather than as a double, so that rows can tell whether
// "1.50", "-0" or 25 digits survive unchanged.
Value num(const char* s) { return number(s); }

struct FormCase {
  const char* name;
  Value value;
  std::string want;
};

TEST(DisplayForm, FollowsTheTableNested) {
  // Strings carry no quotes at any depth, so an empty one inside an array leaves just its
  // separator: the row of nested arrays ends in "]] ]". Keys sort by their bytes, not by alphabet:
  // "Z" is 0x5A, "a" is 0x61 and "é" starts with 0xC3, hence Z, a, é.
  const std::vector<FormCase> cases = {
      {"absent", Value(), "<nil>"},
      {"string without quotes", text("say \"hi\""), "say \"hi\""},
      {"decimal kept", num("1.50"), "1.50"},
      {"exponent kept", num("1e3"), "1e3"},
      {"25 digits kept", num("1234567890123456789012345"), "1234567890123456789012345"},
      {"negative zero kept", num("-0"), "-0"},
      {"true", Value::boolean(true), "true"},
      {"false", Value::boolean(false), "false"},
      {"empty array", Value::array({}), "[]"},
      {"empty object", Value::object({}), "map[]"},
      {"array with null", Value::array({text("a"), num("1"), Value()}), "[a 1 <nil>]"},
      {"object keys sorted, nested",
       Value::object({{"b", num("2")}, {"a", Value::object({{"c", Value::boolean(true)}})}}),
       "map[a:map[c:true] b:2]"},
      {"keys in byte order", Value::object({{"é", num("3")}, {"Z", num("1")}, {"a", num("2")}}),
       "map[Z:1 a:2 é:3]"},
      {"arrays in objects in arrays",
       Value::array({Value::object({{"k", Value::array({Value(), Value::array({})})}}), text("")}),
       "[map[k:[<nil> []]] ]"},
      {"control bytes not sanitised here", text("a\x1b[31m\n"), "a\x1b[31m\n"},
  };
  for (const FormCase& c : cases) EXPECT_EQ(displayForm(c.value), c.want) << c.name;
}

struct SanitizeCase {
  const char* name;
  std::string in;
  std::string want;
};

// Dropping the ESC byte is enough to stop a terminal sequence; what follows is printable and
// stays, so "\x1b[31mred" reads "[31mred". Tab and line feed turn into a space to keep words
// apart, while a carriage return vanishes: "c\rd" gives "cd".
TEST(Sanitize, MapsControlsFormatsAndInvalidBytes) {
  // The UTF-8 form of U+FFFD. Invalid input yields one for each byte, not one for each broken
  // sequence: "\xE2\x82" before "b" gives two, the overlong "\xF0\x82\x82\xAC" gives four.
  const std::string fffd = "\xEF\xBF\xBD";
  // Literals such as "\x80" "b" are split because a hex escape swallows all hex digits after it,
  // and b is one. The NUL row passes its length, 5, since a string built from the bare literal
  // would end at the zero byte.
  const std::vector<SanitizeCase> cases = {
      {"plain", "hello, world", "hello, world"},
      {"tab and LF become space, CR removed", "a\tb\nc\rd", "a b cd"},
      {"ESC dropped, rest of sequence kept", "\x1b[31mred\x1b[0m", "[31mred[0m"},
      {"NUL and DEL removed", std::string("a\0b\x7f" "c", 5), "abc"},
      {"C1 controls NEL and CSI removed", "a\u0085b\u009Bc", "abc"},
      {"zero-width space", "a\u200Bb", "ab"},
      {"right-to-left override", "a\u202Eb", "ab"},
      {"isolate", "a\u2066b\u2069", "ab"},
      {"byte-order mark", "\uFEFFab", "ab"},
      {"soft hyphen", "a\u00ADb", "ab"},
      {"tag characters", "a\U000E0001\U000E0041b", "ab"},
      {"valid multi-byte kept", "é 日本 \U0001F600", "é 日本 \U0001F600"},
      {"U+FFFD itself kept", fffd, fffd},
      {"lone continuation byte", "a\x80" "b", "a" + fffd + "b"},
      {"0xFF", "\xFF", fffd},
      {"truncated sequence, one per byte", "\xE2\x82" "b", fffd + fffd + "b"},
      {"truncated at the end", "a\xE2\x82", "a" + fffd + fffd},
      {"overlong two-byte", "\xC0\xAF", fffd + fffd},
      {"overlong four-byte", "\xF0\x82\x82\xAC", fffd + fffd + fffd + fffd},
      {"encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
  };
  for (const SanitizeCase& c : cases) EXPECT_EQ(sanitize(c.in), c.want) << c.name;
}

// Holds both results because they part for an absent value: str() gives "", which a caller can
// leave out, and shown() gives "<nil>".
struct StrCase {
  const char* name;
  Value value;
  std::string wantStr;
  std::string wantShown;
};

TEST(Str, EmptyOnlyForAbsentAndShownKeepsNil) {
  // A null inside an array is not an absent value, so "<nil>" appears in both results there. An
  // empty string is "" in both, which means str() alone cannot tell it from an absent value.
  const std::vector<StrCase> cases = {
      {"absent", Value(), "", "<nil>"},
      {"empty string", text(""), "", ""},
      {"array of null", Value::array({Value()}), "[<nil>]", "[<nil>]"},
      {"number as received", num("1.50"), "1.50", "1.50"},
      {"text where a number was expected is sanitised", text("9\x1b[2J\u202E"), "9[2J", "9[2J"},
      {"nested strings sanitised", Value::object({{"k", text("a\nb\xFF")}}),
       "map[k:a b\xEF\xBF\xBD]", "map[k:a b\xEF\xBF\xBD]"},
  };
  for (const StrCase& c : cases) {
    EXPECT_EQ(str(c.value), c.wantStr) << c.name;
    EXPECT_EQ(shown(c.value), c.wantShown) << c.name;
  }
}

// A value is sanitised from its escaped form as its display form would be,
// escapes that stand for controls, format characters and surrogates included,
// and bytes that are not UTF-8 beside escapes.
TEST(Str, OfAValueReadFromItsEscapedForm) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string json;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"escaped controls", R"("a\tb\nc\rd\u001b[2J\u0000e")", "a b cd[2Je"},
      {"escaped format characters", R"("\u202ex\u200by\ufeff\u00ad")", "xy"},
      {"escaped C1 control and DEL", R"("a\u009bb\u007fc")", "abc"},
      {"escaped quote, slash and backslash", R"("\"\/\\")", "\"/\\"},
      {"escaped non-ASCII and a pair", R"("\u00e9\ud83d\ude00")", "\u00e9\U0001F600"},
      {"lone surrogates", R"("\ud800x\udc00")", fffd + "x" + fffd},
      {"invalid bytes beside escapes", "\"\xC3\\u00a9\xE2\x82\\n\xFF\"", fffd + "\u00a9" + fffd + fffd + " " + fffd},
      {"keys and elements", "{\"\\u001bk\\u00e9\":[\"\xff\",null,1.50,true,{}],\"a\\t\":\"\\u202e\"}",
       "map[k\u00e9:[" + fffd + " <nil> 1.50 true map[]] a :]"},
      {"raw text of every kind", "\"ok \xE6\x97\xA5\x7f\xE2\x80\xAE!\"", "ok \xE6\x97\xA5!"},
  };
  for (const Case& c : cases) {
    std::optional<Value> v = decodeJson(c.json);
    // Must stop the test on failure, as the lines below dereference v.
    ASSERT_TRUE(v) << c.name;
    EXPECT_EQ(str(*v), c.want) << c.name;
    EXPECT_EQ(shown(*v), c.want) << c.name;
    // Compares with the two steps done one after the other, so that str() cannot drift from them
    // for text that holds escapes.
    EXPECT_EQ(str(*v), sanitize(displayForm(*v))) << c.name;
  }
}

TEST(Str, OfTextSanitises) { EXPECT_EQ(str(std::string_view("a\tb\x1b")), "a b"); }

// Whether str() of values is a text, or the same for two values, whatever
// their raw texts; long ones included.
TEST(ShownIs, ComparesWhatStrGives) {
  const std::string longText(100'000, 'a');
  struct Case {
    const char* name;
    std::string a;  // JSON, or "" for absent
    std::string b;
    bool same;
  };
  // Equality is that of str(), not of shown() or of the type: an absent value differs from the
  // text "<nil>", while the number 1.50 equals the string "1.50".
  const std::vector<Case> cases = {
      {"same raw text", R"("x y")", R"("x y")", true},
      {"escaped and plain", R"("\u0061\tb")", R"("a b")", true},
      {"controls dropped", "\"a\\u001b\"", R"("a")", true},
      {"absent and empty", "", R"("")", true},
      {"absent and the text <nil>", "", R"("<nil>")", false},
      {"same length, different text", R"("ab")", R"("ba")", false},
      {"number and string", "1.50", R"("1.50")", true},
      {"long, one escaped", "\"" + longText + "\"", "\"\\u0061" + longText.substr(1) + "\"", true},
      {"long, last byte differs", "\"" + longText + "\"", "\"" + longText.substr(1) + "b\"", false},
      {"invalid byte and U+FFFD", "\"\xff\"", "\"\xef\xbf\xbd\"", true},
  };
  // A row's JSON has to decode, since the result is dereferenced here.
  auto value = [](const std::string& json) { return json.empty() ? Value() : *decodeJson(json); };
  for (const Case& c : cases) {
    Value a = value(c.a);
    Value b = value(c.b);
    EXPECT_EQ(sameShown(a, b), c.same) << c.name;
    // The swapped order puts the escaped text on the other side, which must not change the answer.
    EXPECT_EQ(sameShown(b, a), c.same) << c.name;
    EXPECT_EQ(shownIs(a, str(b)), c.same) << c.name;
  }
}

}  // namespace
}  // namespace ulvenark
