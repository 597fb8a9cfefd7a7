/*
 * Pins the plain-text form of JSON values to exact strings kept in tables. One test builds values
 * directly and renders them with displayForm; the other decodes JSON text and requires str to give
 * both the listed string and what sanitize makes of the display form. Sanitising belongs to the
 * second route only: displayForm itself passes control bytes through.
 */
#include "json/display_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json_values.h"

namespace ulvenark {
namespace {

Value text(const char* s) { return Value::string(s); }
// The digits go in as text, so a row can hold a spelling or length that a double would lose, such
// as 1.50 or 25 digits.
Value num(const char* s) { return number(s); }

struct FormCase {
  const char* name;
  Value value;
  std::string want;
};

// Strings carry no quotes, so an empty one shows only by its separator: the nested row ends in a
// space and ] because its last element is "".
TEST(DisplayForm, FollowsTheTableNested) {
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

// A value is sanitised from its escaped form as its display form would be,
// escapes that stand for controls, format characters and surrogates included,
// and bytes that are not UTF-8 beside escapes.
TEST(Str, OfAValueReadFromItsEscapedForm) {
  // Stands once for each lone surrogate and each stray byte: the cut-off \xE2\x82 gives two, not
  // one.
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
    // ASSERT, not EXPECT, since the lines below dereference the optional.
    ASSERT_TRUE(v) << c.name;
    EXPECT_EQ(str(*v), c.want) << c.name;
    EXPECT_EQ(str(*v), sanitize(displayForm(*v))) << c.name;
  }
}

}  // namespace
}  // namespace ulvenark
