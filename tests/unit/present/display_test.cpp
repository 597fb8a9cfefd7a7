/*
 * Checks that the ways of turning a Value into display text agree with one another. Short values
 * pin the exact text of str() and shown(). For long ones str() is the reference that the joined
 * pieces, the size and the comparisons have to match, so a change to sanitising must reach all of
 * these paths alike.
 */
#include "present/display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_values.h"

namespace ulvenark {
namespace {

Value text(const char* s) { return Value::string(s); }
Value num(const char* s) { return number(s); }

// The two wanted texts differ only in the absent case, where str() gives nothing and shown() gives
// <nil>.
struct StrCase {
  const char* name;
  Value value;
  std::string wantStr;
  std::string wantShown;
};

TEST(Str, EmptyOnlyForAbsentAndShownKeepsNil) {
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

// Pieces of a long value, however its escapes, multi-byte characters and
// invalid bytes fall at their ends, make str() of it, and each is whole
// sanitised text.
TEST(EachShownPiece, PiecesMakeStrAndEndWhereCodePointsEnd) {
  auto repeated = [](const std::string& unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
  };
  // One unit is 22 raw bytes but 13 once decoded and sanitised, so offsets in the JSON and in the
  // shown text drift apart.
  const std::string mixed = repeated("\xC3\xA9\\u001b\\n\xE6\x97\xA5\xFF\\u00e9ab", 20'000);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"long printable run", "\"" + std::string(3 * kShownPiece, 'a') + "\""},
      {"escapes and multi-byte characters", "\"" + mixed + "\""},
      {"control and format characters removed", "\"" + repeated("x\\u202e\x7f\xE2\x80\x8B", 40'000) + "\""},
      {"keys and elements", "{\"k\\t\":[\"" + mixed + "\",null,1.50],\"" + mixed + "\":true}"},
      {"short", R"(["a\u0000b",{}])"},
  };
  for (const auto& [name, json] : cases) {
    std::optional<Value> v = decodeJson(json);
    ASSERT_TRUE(v) << name;
    std::string joined;
    eachShownPiece(*v, [&](std::string_view piece) {
      // A piece cut inside a code point would hold broken bytes, which sanitize() turns into
      // U+FFFD, so equality also proves that pieces end between code points.
      EXPECT_EQ(sanitize(piece), piece) << name;
      joined += piece;
    });
    EXPECT_EQ(joined, str(*v)) << name;
    EXPECT_EQ(joined, shown(*v)) << name;
    EXPECT_EQ(shownSize(*v), joined.size()) << name;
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
  // The long pairs rule out shortcuts: escaping the first letter makes the raw text five bytes
  // longer though the shown text is equal, while changing the last byte leaves both lengths equal
  // though the texts differ.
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
  // An empty string is not valid JSON, so it is free to stand for an absent value; other case
  // texts must decode.
  auto value = [](const std::string& json) { return json.empty() ? Value() : *decodeJson(json); };
  for (const Case& c : cases) {
    Value a = value(c.a);
    Value b = value(c.b);
    // Both orders are tried because the answer must not depend on which side is escaped or absent.
    // Absent against "<nil>" is false since the comparison follows str(), not shown().
    EXPECT_EQ(sameShown(a, b), c.same) << c.name;
    EXPECT_EQ(sameShown(b, a), c.same) << c.name;
    EXPECT_EQ(shownIs(a, str(b)), c.same) << c.name;
  }
}

}  // namespace
}  // namespace ulvenark
