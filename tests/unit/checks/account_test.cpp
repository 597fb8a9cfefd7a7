/*
 * Checks that showAccount turns an answer into one line on the standard output and writes nothing
 * to the error output. Each row has its own writers, so no text carries over to the next.
 */
#include "checks/account.h"

#include <gtest/gtest.h>

#include <string>

#include "json_values.h"

namespace ulvenark {
namespace {

// Counts keep their spelling, such as 1e3 and -0.50. A missing plan leaves an empty word, hence
// the leading space, while a missing count prints <nil>. Colour is on here, yet the expected lines
// hold no escape codes: this view is not styled.
TEST(ShowAccount, PlanSanitisedAndCountsAsReceived) {
  struct Case {
    Value answer;
    std::string out;
  } cases[] = {
      {Value::object({{"plan", Value::string("pro")},
                      {"remaining", number("40")},
                      {"daily_limit", number("50")},
                      {"credits", number("0")}}),
       "pro plan, 40 of 50 scans left today, 0 credits\n"},
      {Value::object({{"remaining", number("1e3")}, {"credits", number("-0.50")}}),
       " plan, 1e3 of <nil> scans left today, -0.50 credits\n"},
      {Value(), " plan, <nil> of <nil> scans left today, <nil> credits\n"},
      // Text where numbers belong still cannot reach the terminal raw.
      {Value::object({{"plan", Value::string("x\x1b[2J\ny")},
                      {"remaining", Value::string("9\r\x07")},
                      {"daily_limit", Value::boolean(true)},
                      {"credits", Value::array({number("1"), Value::string("\t")})}}),
       "x[2J y plan, 9 of true scans left today, [1  ] credits\n"},
  };
  for (const Case& c : cases) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err}, true);
    showAccount(io, c.answer);
    EXPECT_EQ(out.text(), c.out);
    EXPECT_EQ(err.text(), "");
  }
}

}  // namespace
}  // namespace ulvenark
