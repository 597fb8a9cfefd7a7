/*
 * Looks up indicators one call at a time, pausing before each call once the opening burst is
 * spent, and turns an answer into a status and printed lines.
 */
#include "checks/lookup.h"

#include <chrono>

#include "checks/verdict.h"
#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

namespace {
constexpr long kLookupsAtOnce = 55;
constexpr std::chrono::nanoseconds kPace = std::chrono::milliseconds(1100);
}  // namespace

// The count rises before the comparison, so call 55 goes straight out and call 56 is the first to
// sleep.
Expected<DecodedAnswer> Lookups::lookupOne(const std::string& indicator) {
  // Counted whether or not earlier lookups succeeded.
  if (++lookupCount_ > kLookupsAtOnce) clock_.sleepFor(kPace);
  return api_.get("/lookup", {{"q", {indicator}}});
}

int lookupStatus(const DecodedAnswer& answer) {
  const Value& verdict = answer["verdict"];
  // Tested ahead of the tone, so that an unchecked indicator gets its own status, not 0 or 1.
  if (shownIs(verdict, "unknown")) return 2;
  return verdictTone(verdict) > 0 ? 1 : 0;
}

void showLookup(Output& io, const DecodedAnswer& answer) {
  const Value& verdict = answer["verdict"];
  Line line(io);
  if (shownIs(verdict, "unknown")) {
    head(line, 2, verdict).shown(answer["indicator"]).end();
    field(io, "", "No source answered, so this was not checked.");
    return;
  }
  head(line, verdictTone(verdict), verdict, true).shown(answer["indicator"]).end();
  field(io, "Owner", answer["owner"]);
  sources(io, answer["sources"]);
}

}  // namespace ulvenark
