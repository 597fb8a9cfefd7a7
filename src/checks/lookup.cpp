/*
 * Paces and sends single indicator lookups, then turns each answer into printed lines and a
 * status; the pace holds only across calls on the same Lookups object.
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

// The count rises before the test, so call 55 goes straight out and call 56 is the first to sleep.
Expected<DecodedAnswer> Lookups::lookupOne(const std::string& indicator) {
  // Counted whether or not earlier lookups succeeded.
  if (++lookupCount_ > kLookupsAtOnce) clock_.sleepFor(kPace);
  return api_.get("/lookup", {{"q", {indicator}}});
}

int showLookup(Output& io, const DecodedAnswer& answer) {
  const Value& verdict = answer["verdict"];
  int tone = verdictTone(verdict);
  bool unknown = shownIs(verdict, "unknown");
  // Unknown is tested before the tone, so it gives 2 whatever the tone is.
  if (io.json()) return unknown ? 2 : tone > 0 ? 1 : 0;  // the lines would be thrown away unseen
  Line line(io);
  if (unknown) {
    head(line, 2, verdict).shown(answer["indicator"]).end();
    field(io, "", "No source answered, so this was not checked.");
    return 2;
  }
  head(line, tone, verdict, true).shown(answer["indicator"]).end();
  field(io, "Owner", answer["owner"]);
  sources(io, answer["sources"]);
  return tone > 0 ? 1 : 0;
}

}  // namespace ulvenark
