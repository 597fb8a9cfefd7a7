/*
 * Checks two readings of one answer: showEmail writes the verdict word and the domain, and
 * emailStatus gives 1 for a disposable address and 0 otherwise. They are called separately, so
 * each row also pins that they agree.
 */
#include "checks/email.h"

#include <gtest/gtest.h>

#include "json_values.h"

namespace ulvenark {
namespace {

// A missing or null answer reads as not disposable, with status 0. A missing domain leaves the two
// separating spaces at the end of the line. In the last row the line feed becomes a space, so the
// domain cannot start a second line.
TEST(ShowEmail, OnlyTheBooleanTrueIsDisposable) {
  struct Case {
    Value answer;
    bool colour;
    std::string out;
    int status;
  } cases[] = {
      {Value::object({{"disposable", Value::boolean(true)}, {"domain", Value::string("t.example")}}),
       false, "DISPOSABLE  t.example\n", 1},
      {Value::object({{"disposable", Value::boolean(true)}, {"domain", Value::string("t.example")}}),
       true, "\x1b[1;31mDISPOSABLE\x1b[0m  t.example\n", 1},
      {Value::object({{"disposable", Value::boolean(false)}, {"domain", Value::string("ok.example")}}),
       true, "\x1b[1;32mNOT DISPOSABLE\x1b[0m  ok.example\n", 0},
      {Value::object({{"disposable", Value::string("true")}, {"domain", Value::string("s.example")}}),
       false, "NOT DISPOSABLE  s.example\n", 0},
      {Value::object({{"disposable", number("1")}}), false, "NOT DISPOSABLE  \n", 0},
      {Value(), false, "NOT DISPOSABLE  \n", 0},
      {Value::object({{"domain", Value::string("evil\x1b]0;x\x07\n.example")}}), false,
       "NOT DISPOSABLE  evil]0;x .example\n", 0},
  };
  for (const Case& c : cases) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err}, c.colour);
    showEmail(io, c.answer);
    EXPECT_EQ(emailStatus(c.answer), c.status);
    EXPECT_EQ(out.text(), c.out);
  }
}

}  // namespace
}  // namespace ulvenark
