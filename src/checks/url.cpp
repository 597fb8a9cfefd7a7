#include "checks/url.h"

#include <chrono>

#include "checks/verdict.h"
#include "client/path_segment.h"
#include "present/display.h"
#include "present/progress.h"
#include "present/text.h"

namespace ulvenark {

namespace {

// With the 3 second pause, 20 polls mean about a minute of waiting before scanLink gives up.
constexpr int kMaxPolls = 20;
constexpr std::chrono::seconds kPollPause{3};

// An error does not count as running, so a failed post or poll ends the loop at once and is
// returned unchanged.
bool running(const Expected<DecodedAnswer>& result) {
  return result && shownIs(result.value()["status"], "running");
}

// Only "safe" is green: a verdict the table does not colour is a warning here.
int linkTone(const Value& verdict) {
  int tone = verdictTone(verdict);
  return tone == 0 && !shownIs(verdict, "safe") ? 2 : tone;
}

}  // namespace

Expected<DecodedAnswer> scanLink(Api& api, Output& io, Clock& clock, bool fresh,
                                 const std::string& link) {
  Progress progress(io, "Scanning " + link);
  Value body = Value::object({{"url", Value::string(link)}, {"fresh", Value::boolean(fresh)}});
  Expected<DecodedAnswer> last = api.post("/url", body);
  for (int polls = 0; running(last) && polls < kMaxPolls; ++polls) {
    clock.sleepFor(kPollPause);
    // The id is read from the latest answer before the assignment replaces it, and is escaped to
    // stay one path segment.
    last = api.get("/url/" + escapePathSegment(str(last.value()["id"])));
  }
  progress.stop();
  if (running(last)) return Error("the scan is still running, try again in a minute");
  return last;
}

int urlStatus(const DecodedAnswer& answer) {
  const Value& verdict = answer["verdict"];
  if (shownIs(verdict, "unknown")) return 2;
  return linkTone(verdict) > 0 ? 1 : 0;
}

void showURL(Output& io, const DecodedAnswer& answer) {
  const Value& verdict = answer["verdict"];
  Line line(io);
  head(line, linkTone(verdict), verdict).shown(answer["url"]).text("  ").style("2").text("safety ");
  line.shownOrNil(answer["safety_score"]).text(" of 100").plain().end();
  wrap(io, answer["summary"], "  ");
  sources(io, answer["threat_sources"]);
  if (!sameShown(answer["final_url"], answer["url"])) field(io, "Ends at", answer["final_url"]);
  // A "domain" that is not an object has no "age_days" either.
  const Value& ageDays = answer["domain"]["age_days"];
  if (!ageDays.isAbsent() && !io.quiet()) {
    Line(io).label("Domain age").shownOrNil(ageDays).text(" days").end();
  }
  field(io, "Report", answer["report"]);
}

}  // namespace ulvenark
