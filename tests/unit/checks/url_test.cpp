/*
 * Checks the view of a URL scan: the verdict line with its colour, the exit status that goes with
 * the verdict, and the detail lines below it. The first test runs quiet and in colour, so its
 * output is the verdict line alone; the second runs plain and not quiet, and compares the whole
 * text.
 */
#include "checks/url.h"

#include <gtest/gtest.h>

#include "decode_json.h"

namespace ulvenark {
namespace {

Value answer(std::string_view json) { return decodeJson(json).value(); }

// The verdict is matched by exact case but printed in capitals: "Safe" shows as SAFE, yet in
// yellow and with status 1. A null verdict prints an empty coloured word and also gives 1, so a
// scan without a verdict does not pass as safe.
TEST(ShowURL, OnlySafeIsGreenUnknownIsTwoAndQuietKeepsTheVerdictLine) {
  struct Case {
    // Spliced into the answer unquoted, so text carries its own quotes and null can stand bare.
    std::string verdict;  // JSON of the member
    std::string line;
    int status;
  } cases[] = {
      {R"("safe")", "\x1b[1;32mSAFE\x1b[0m", 0},
      {R"("unknown")", "\x1b[1;33mUNKNOWN\x1b[0m", 2},
      {R"("high")", "\x1b[1;31mHIGH\x1b[0m", 1},
      {R"("malicious")", "\x1b[1;31mMALICIOUS\x1b[0m", 1},
      {R"("medium")", "\x1b[1;33mMEDIUM\x1b[0m", 1},
      {R"("Safe")", "\x1b[1;33mSAFE\x1b[0m", 1},
      {R"("kit_found")", "\x1b[1;33mKIT_FOUND\x1b[0m", 1},
      {"null", "\x1b[1;33m\x1b[0m", 1},
  };
  for (const Case& c : cases) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err}, true, {.quiet = true});
    // The summary, final_url and report are there to give quiet something to drop; none of them
    // may appear in the output.
    Value scan = answer(R"({"verdict":)" + c.verdict +
                        R"(,"url":"https://a.example","safety_score":71,"summary":"Fine.",)"
                        R"("final_url":"https://b.example","report":"r"})");
    showURL(io, scan);
    EXPECT_EQ(urlStatus(scan), c.status) << c.verdict;
    EXPECT_EQ(out.text(), c.line + "  https://a.example  \x1b[2msafety 71 of 100\x1b[0m\n");
  }
}

// An age of 0 is shown but a null one is not. The final address appears when it is neither empty
// nor equal to the url. A line break turns into a space, so "12\n" gives two spaces before "days",
// while an escape character vanishes and leaves its "[5m" behind. A domain sent as JSON inside a
// string is not looked into.
TEST(ShowURL, SummarySourcesAndDetailLines) {
  struct Case {
    std::string json;
    std::string out;
  } cases[] = {
      {R"({"verdict":"suspicious","url":"https://a.example","safety_score":40,
           "summary":"Asks for a\npassword.",
           "threat_sources":[{"source":"L1","answered":true,"listed":true,"detail":"phish"},
                             {"source":"L2","answered":false}],
           "final_url":"https://b.example","domain":{"age_days":0},"report":"https://r.example/1"})",
       "SUSPICIOUS  https://a.example  safety 40 of 100\n"
       "  Asks for a password.\n"
       "  Listed by        L1 (phish)\n"
       "  Did not answer   L2\n"
       "  Ends at          https://b.example\n"
       "  Domain age       0 days\n"
       "  Report           https://r.example/1\n"},
      // Same final address, a null age, no score: only what is known is shown.
      {R"({"verdict":"safe","url":"https://a.example","final_url":"https://a.example",
           "domain":{"age_days":null}})",
       "SAFE  https://a.example  safety <nil> of 100\n"
       "  Listed by        no source\n"},
      // Values printed as received still lose their control characters.
      {R"({"verdict":"safe","url":"u","safety_score":"9\u001b[5m","domain":{"age_days":"12\n"}})",
       "SAFE  u  safety 9[5m of 100\n"
       "  Listed by        no source\n"
       "  Domain age       12  days\n"},
      {R"({"verdict":"safe","url":"u","safety_score":1,"final_url":"","domain":"{\"age_days\":5}"})",
       "SAFE  u  safety 1 of 100\n"
       "  Listed by        no source\n"},
  };
  for (const Case& c : cases) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err}, false);
    showURL(io, answer(c.json));
    EXPECT_EQ(out.text(), c.out) << c.json;
  }
}

}  // namespace
}  // namespace ulvenark
