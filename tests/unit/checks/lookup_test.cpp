/*
 * Checks the lookup of an indicator in two separate parts. In the first, showLookup and
 * lookupStatus read ready-made answers, and the written text and the status are compared. In the
 * second, Lookups runs against an address that fails at once, with a clock that notes sleeps and
 * does not wait, so the pacing between lookups can be measured in no time.
 */
#include "checks/lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "client/http_client.h"

namespace ulvenark {
namespace {

Value text(const char* s) { return Value::string(s); }

// The status is 1 for a red or yellow verdict, 2 for "unknown" and 0 for the rest, so colour alone
// does not tell it: "unknown" is yellow like "suspicious". The verdict is compared before its
// letters and underscores are changed for printing.
TEST(ShowLookup, LinesWordsAndStatus) {
  // One source lists the indicator and one gave no answer, so each ends up on a line of its own.
  // The "unknown" row has the same sources and owner but prints neither: the verdict alone decides
  // that the explanation replaces them. Its 19 leading spaces are the indent, the label column and
  // a gap, which line it up with the values of the other rows.
  const Value listed = Value::array({Value::object({{"source", text("blockroll")},
                                                    {"listed", Value::boolean(true)},
                                                    {"detail", text("botnet")}}),
                                     Value::object({{"source", text("spamfold")},
                                                    {"answered", Value::boolean(false)}})});
  struct Case {
    const char* name;
    Value answer;
    bool quiet;
    bool colour;
    std::string out;
    int status;
  } cases[] = {
      {"all lines in order",
       Value::object({{"verdict", text("malicious")}, {"indicator", text("evil.example")},
                      {"owner", text("Example Hosting")}, {"sources", listed}}),
       false, false,
       "MALICIOUS  evil.example\n"
       "  Owner            Example Hosting\n"
       "  Listed by        blockroll (botnet)\n"
       "  Did not answer   spamfold\n",
       1},
      {"yellow counts as found",
       Value::object({{"verdict", text("suspicious")}, {"indicator", text("s.example")}}), true,
       true, "\x1b[1;33mSUSPICIOUS\x1b[0m  s.example\n", 1},
      {"case differs from the table: green",
       Value::object({{"verdict", text("Malicious")}, {"indicator", text("m.example")}}), true,
       true, "\x1b[1;32mMALICIOUS\x1b[0m  m.example\n", 0},
      {"underscores become spaces",
       Value::object({{"verdict", text("very_bad")}, {"indicator", text("v.example")}}), true,
       false, "VERY BAD  v.example\n", 0},
      {"no verdict: empty word", Value::object({{"indicator", text("n.example")}}), false, false,
       "  n.example\n  Listed by        no source\n", 0},
      {"the answer's indicator, sanitised",
       Value::object({{"verdict", text("clean")}, {"indicator", text("a\x1b[2Jb\rc")},
                      {"owner", text("O\nwner")}}),
       false, false, "CLEAN  a[2Jbc\n  Owner            O wner\n  Listed by        no source\n", 0},
      {"unknown explains and nothing else",
       Value::object({{"verdict", text("unknown")}, {"indicator", text("u.example")},
                      {"owner", text("Example Hosting")}, {"sources", listed}}),
       false, false,
       "UNKNOWN  u.example\n" + std::string(2 + 16 + 1, ' ') +
           "No source answered, so this was not checked.\n",
       2},
      {"unknown when quiet: the verdict line only",
       Value::object({{"verdict", text("unknown")}, {"indicator", text("u.example")}}), true,
       true, "\x1b[1;33mUNKNOWN\x1b[0m  u.example\n", 2},
  };
  for (const Case& c : cases) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err}, c.colour, {.quiet = c.quiet});
    showLookup(io, c.answer);
    EXPECT_EQ(lookupStatus(c.answer), c.status) << c.name;
    EXPECT_EQ(out.text(), c.out) << c.name;
    EXPECT_EQ(err.text(), "") << c.name;
  }
}

// The time stands still and a sleep returns at once, so the list holds the waits that were asked
// for, not time that passed.
class RecordingClock final : public Clock {
 public:
  TimePoint now() const override { return TimePoint{}; }
  void sleepFor(std::chrono::nanoseconds duration) override { sleeps.push_back(duration); }
  std::vector<std::chrono::nanoseconds> sleeps;
};

TEST(LookupOne, FirstFiftyFiveGoAtOnceThenEachWaitsFirst) {
  // An address no request can be formed for: every lookup fails at once,
  // without touching the network, and still counts.
  HttpClient http;
  Api api(http, "unsupported://nowhere");
  RecordingClock clock;
  // One object serves all 58 calls, because the test depends on the count carrying over from one
  // lookup to the next.
  Lookups lookups(api, clock);
  for (int n = 1; n <= 58; ++n) {
    // Remembers how many sleeps there were, so that just those added by this lookup are compared.
    std::size_t before = clock.sleeps.size();
    EXPECT_FALSE(lookups.lookupOne("x").ok());
    std::vector<std::chrono::nanoseconds> waited(clock.sleeps.begin() + before, clock.sleeps.end());
    if (n <= 55) {
      EXPECT_TRUE(waited.empty()) << "lookup " << n;
    } else {
      // Lookups 56 to 58 must each ask for one sleep of 1.1 seconds. Comparing the whole list also
      // rejects the same wait split into several sleeps.
      EXPECT_EQ(waited, std::vector<std::chrono::nanoseconds>{std::chrono::nanoseconds(1'100'000'000)})
          << "lookup " << n;
    }
  }
}

}  // namespace
}  // namespace ulvenark
