// In JSON mode a view's lines are thrown away, so views skip them; the status
// they give must stay the one they give when they write.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "checks/email.h"
#include "checks/file.h"
#include "checks/logs.h"
#include "checks/lookup.h"
#include "checks/parse.h"
#include "checks/threat.h"
#include "checks/url.h"

namespace ulvenark {
namespace {

using View = std::function<int(Output&, const DecodedAnswer&)>;

// Each call decodes the text again and has its own writers, so a run in one mode cannot affect the
// next. What was written is ignored, since only the status counts here.
int statusOf(const View& view, const std::string& json, bool jsonMode) {
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err}, false, {.json = jsonMode});
  return view(io, decodeJson(json).value());
}

// The views do not share one scale: "unknown" gives 2 for a lookup or a URL, logs give 1 at levels
// 2 and 3 but 0 at level 4, and the threat and risk rows give 0 even at level 1.
TEST(JsonMode, EveryViewGivesTheStatusItGivesWhenWriting) {
  // showParse() takes a third argument, so the lambda fixes it to fit the View signature.
  auto parseView = [](Output& io, const DecodedAnswer& answer) { return showParse(io, answer, false); };
  struct Case {
    const char* name;
    View view;
    std::string json;
    int status;
  } cases[] = {
      {"email", showEmail, R"({"disposable":true,"domain":"a.example"})", 1},
      {"email", showEmail, R"({"disposable":false,"domain":"a.example"})", 0},
      {"lookup", showLookup, R"({"verdict":"malicious","indicator":"x"})", 1},
      {"lookup", showLookup, R"({"verdict":"suspicious","indicator":"x"})", 1},
      {"lookup", showLookup, R"({"verdict":"unknown","indicator":"x"})", 2},
      {"lookup", showLookup, R"({"verdict":"clean","indicator":"x"})", 0},
      {"url", showURL, R"({"verdict":"safe","url":"u"})", 0},
      {"url", showURL, R"({"verdict":"unknown","url":"u"})", 2},
      {"url", showURL, R"({"verdict":"kit_found","url":"u"})", 1},
      {"url", showURL, R"({"verdict":"high","url":"u"})", 1},
      {"file", showFile, R"({"verdict":"critical","file":"f"})", 1},
      {"file", showFile, R"({"verdict":"clean","file":"f"})", 0},
      {"logs", showLogs, R"({"level":2,"verdict":"bad"})", 1},
      {"logs", showLogs, R"({"level":3,"verdict":"odd"})", 1},
      {"logs", showLogs, R"({"level":4,"verdict":"calm"})", 0},
      {"threat", showThreat, R"({"level":1,"name":"Severe","most_attacked":[{"name":"a","hits":3}]})", 0},
      {"risk", showRisk, R"({"scopes":{"eu":{"level":1,"name":"Severe","score":90}}})", 0},
      {"parse", parseView, R"({"columns":[["host"]],"records":[{"line":1,"fields":{"host":"h"}}]})", 0},
  };
  for (const Case& c : cases) {
    // Several rows share a name, so the JSON is added to tell them apart in a failure.
    SCOPED_TRACE(std::string(c.name) + " " + c.json);
    // Both modes are held to the number in the table, not just to each other, so a change that
    // shifts both alike still fails.
    EXPECT_EQ(statusOf(c.view, c.json, false), c.status);
    EXPECT_EQ(statusOf(c.view, c.json, true), c.status);
  }
}

}  // namespace
}  // namespace ulvenark
