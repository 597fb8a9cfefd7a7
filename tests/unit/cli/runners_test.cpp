/*
 * Checks the two runners that join a fetch to a view: one goes through a list of arguments, the
 * other takes a single fetched answer. A fake fetch turns an argument's name into an answer or an
 * error, and a fake view prints that name and returns the status stored in the answer. The tests
 * then compare the status, both output streams and, where stopping matters, the arguments that
 * were fetched.
 */
#include "cli/runners.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "util/fatal.h"
#include "json_values.h"

namespace ulvenark {
namespace {

// A fake service: each argument names its outcome. "ok0", "ok1", "ok2" give an
// answer whose view gives that status; "fail" a plain error; "limit" and
// "bad_key" service errors with that code; "wrapped-limit" an error wrapping one.
Expected<DecodedAnswer> fakeFetch(const std::string& arg) {
  if (arg == "fail") return Error("could not reach x: down");
  if (arg == "limit" || arg == "bad_key") return Error::api("no more", arg);
  // A service error whose code does not end the run: the arguments after it are still fetched.
  if (arg == "other-code") return Error::api("refused", "forbidden");
  if (arg == "wrapped-limit") return Error::wrap("outer", Error::api("inner", "limit"));
  // The status is what follows "ok", so "ok2" gives 2. An argument not handled above needs a
  // number from its third character on, because the view passes it to std::stoi.
  return Value::object({{"status", number(arg.substr(2))}, {"name", Value::string(arg)}});
}

const View fakeView{
    .status = [](const DecodedAnswer& answer) { return std::stoi(answer["status"].text()); },
    .render = [](Output& io, const DecodedAnswer& answer) {
      io.out().write("view " + answer["name"].text() + "\n");
    }};

struct Outcome {
  int status;
  std::string out;
  std::string err;
  // The arguments that reached the fetch, in order; this shows where a run stopped, which the
  // output alone could not prove.
  std::vector<std::string> fetched;
};

// The json and quiet flags go into both the settings and the Output, since the runner is handed
// the two separately and they should agree.
Outcome runEach(std::vector<std::string> args, bool json = false, bool quiet = false) {
  Settings settings;
  settings.jsonOut = json;
  settings.quiet = quiet;
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err}, false, {.quiet = quiet, .json = json});
  Outcome o;
  o.status = each(
      settings, io, args,
      [&](const std::string& arg) {
        o.fetched.push_back(arg);
        return fakeFetch(arg);
      },
      fakeView);
  o.out = out.text();
  o.err = err.text();
  return o;
}

// A failed argument counts as 2 and a later success does not lower it: "ok0", "fail", "ok0" ends
// with 2, though both views gave 0. An empty list gives 0 and prints nothing.
TEST(Each, OutputAndWorstStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{}, 0, "", ""},
      {{"ok0"}, 0, "view ok0\n", ""},
      {{"ok0", "ok1"}, 1, "view ok0\n\nview ok1\n", ""},
      {{"ok1", "ok2"}, 2, "view ok1\n\nview ok2\n", ""},
      {{"ok0", "fail", "ok0"}, 2, "view ok0\n\nview ok0\n", "fail: could not reach x: down\n"},
      // The blank line goes by position: argument 1 gets one though 0 failed.
      {{"fail", "ok1"}, 2, "\nview ok1\n", "fail: could not reach x: down\n"},
      {{"other-code", "ok0"}, 2, "\nview ok0\n", "other-code: refused\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Outcome o = runEach(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
  }
}

TEST(Each, BadKeyAndLimitStopAtOnce) {
  for (std::string stopper : {"limit", "bad_key", "wrapped-limit"}) {
    Outcome o = runEach({"ok0", stopper, "ok0"});
    EXPECT_EQ(o.status, 2);
    // The last "ok0" must be missing here: the stopping argument is the last one fetched.
    EXPECT_EQ(o.fetched, (std::vector<std::string>{"ok0", stopper}));
    EXPECT_EQ(o.out, "view ok0\n");
    // For the wrapped error the inner code decides the stop, but the line shows the outer message.
    EXPECT_EQ(o.err, stopper + ": " + (stopper == "wrapped-limit" ? "outer" : "no more") + "\n");
  }
}

// In JSON mode a failure leaves no document and no gap on standard output; it shows up in the
// error text and in the status, 2.
TEST(Each, QuietDropsBlankLinesAndJsonWritesOnlyDocuments) {
  EXPECT_EQ(runEach({"ok0", "ok1"}, false, true).out, "view ok0\nview ok1\n");

  Outcome json = runEach({"ok1", "fail", "ok0"}, true);
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.out,
            "{\"name\":\"ok1\",\"status\":1}\n"
            "{\"name\":\"ok0\",\"status\":0}\n");
  EXPECT_EQ(json.err, "fail: could not reach x: down\n");
}

TEST(Each, ArgumentInErrorLineIsSanitised) {
  Settings settings;
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err}, false);
  std::vector<std::string> args = {"a\x1b[31m\tb"};
  each(settings, io, args, [](const std::string&) -> Expected<DecodedAnswer> { return Error("no"); },
       fakeView);
  // The escape character is dropped and its "[31m" stays as plain text; the tab becomes a space.
  EXPECT_EQ(err.text(), "a[31m b: no\n");
}

TEST(Single, ShowsAnswerOrDies) {
  Settings settings;
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err}, false);
  EXPECT_EQ(single(settings, io, fakeFetch("ok1"), fakeView), 1);
  EXPECT_EQ(out.text(), "view ok1\n");

  // The Output was built without its json option and stays the same, so this setting alone
  // switches the runner to the document. The writer keeps the earlier text, hence "view ok1" in
  // the next comparison.
  settings.jsonOut = true;
  EXPECT_EQ(single(settings, io, fakeFetch("ok2"), fakeView), 2);
  EXPECT_EQ(out.text(), "view ok1\n{\"name\":\"ok2\",\"status\":2}\n");
  // A view that judges nothing gives 0.
  EXPECT_EQ(single(settings, io, fakeFetch("ok2"), {.render = fakeView.render}), 0);

  // The error arrives as an exception whose message is the bare error text, without an argument
  // name in front. FAIL is needed because a normal return would otherwise let the test pass.
  try {
    single(settings, io, fakeFetch("limit"), fakeView);
    FAIL() << "single returned on an error";
  } catch (const FatalError& fatal) {
    EXPECT_EQ(fatal.message, "no more");
  }
}

}  // namespace
}  // namespace ulvenark
