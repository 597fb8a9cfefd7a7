/*
 * Checks the exact text the threat level and risk views print, and the style code picked for a
 * level. The view tests are tables: JSON text is decoded, the view runs on an Output over
 * in-memory writers, and the collected standard output is compared as one string. Escape sequences
 * and padding are written out in the expected text, so a change of spacing or colour in a view
 * must be matched here.
 */
#include "checks/threat.h"

#include <gtest/gtest.h>

#include "decode_json.h"

namespace ulvenark {
namespace {

Value answer(std::string_view json) { return decodeJson(json).value(); }

// The level is compared as whole text: "10" and "31" start with a styled digit and "3 " has a
// trailing space, yet all three get plain bold.
TEST(LevelStyle, OneAndTwoRedThreeYellowAnythingElseBold) {
  struct Case {
    std::string level;
    std::string style;
  } cases[] = {
      {"1", "1;31"}, {"2", "1;31"}, {"3", "1;33"}, {"4", "1"},   {"0", "1"},
      {"10", "1"},   {"31", "1"},   {"3 ", "1"},   {"<nil>", "1"}, {"", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(levelStyle(c.level), c.style) << c.level;
}

std::string render(void (*view)(Output&, const DecodedAnswer&), std::string_view json, bool colour,
                   bool quiet = false) {
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err}, colour, {.quiet = quiet});
  view(io, answer(json));
  return out.text();
}

// The bare 7 in the list is not skipped: it takes one of the five places, with an empty name and
// <nil> attempts, so "six" no longer fits. A most_attacked that is an object rather than a list
// prints no target lines.
TEST(ShowThreat, LevelLinePressureAndAtMostFiveTargets) {
  struct Case {
    std::string json;
    bool colour;
    bool quiet;
    std::string out;
  } cases[] = {
      {R"({"level":2,"name":"High","pressure":81,"most_attacked":[
           {"name":"SSH","hits":90},{"name":"RDP","hits":80},7,{"name":"SMB","hits":"6"},
           {"name":"SIP","hits":5},{"name":"six","hits":4},{"name":"seven","hits":3}]})",
       false, false,
       "Level 2  High\n"
       "  Attack pressure  81 of 100\n"
       "  Most attacked    SSH (90 attempts)\n"
       "                   RDP (80 attempts)\n"
       "                    (<nil> attempts)\n"
       "                   SMB (6 attempts)\n"
       "                   SIP (5 attempts)\n"},
      // A level sent as text looks like the number; quiet keeps the level line.
      {R"({"level":"3","name":"Elevated","pressure":1})", true, true,
       "\x1b[1;33mLevel 3\x1b[0m  Elevated\n"},
      {R"({"level":10,"name":"x","most_attacked":{"name":"SSH"}})", true, false,
       "\x1b[1mLevel 10\x1b[0m  x\n"
       "  \x1b[2mAttack pressure \x1b[0m <nil> of 100\n"},
      {R"({})", true, false,
       "\x1b[1mLevel <nil>\x1b[0m  \n"
       "  \x1b[2mAttack pressure \x1b[0m <nil> of 100\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render(showThreat, c.json, c.colour, c.quiet), c.out) << c.json;
  }
}

// The order is spain, eu, world, and a scope outside those three, such as "mars", is not printed.
// A scope that is text or null is left out, while an object without a score still gets its line,
// with <nil>.
TEST(ShowRisk, ScopesInTheFixedOrderWhateverTheAnswersOrder) {
  struct Case {
    std::string json;
    bool colour;
    std::string out;
  } cases[] = {
      {R"({"scopes":{"world":{"level":4,"name":"Guarded","score":31},
                     "mars":{"level":1,"name":"Lost","score":99},
                     "eu":{"level":3,"name":"Elevated","score":48},
                     "spain":{"level":1,"name":"Severe","score":90}}})",
       true,
       "spain  \x1b[1;31mLevel 1\x1b[0m  Severe, 90 of 100\n"
       "eu     \x1b[1;33mLevel 3\x1b[0m  Elevated, 48 of 100\n"
       "world  \x1b[1mLevel 4\x1b[0m  Guarded, 31 of 100\n"},
      {R"({"scopes":{"world":{"level":2,"name":"High"},"eu":"high","spain":null}})", false,
       "world  Level 2  High, <nil> of 100\n"},
      {R"({"scopes":[{"level":1}]})", false, ""},
      {R"({})", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render(showRisk, c.json, c.colour), c.out) << c.json;
  }
}

}  // namespace
}  // namespace ulvenark
