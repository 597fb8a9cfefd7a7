#include "checks/lookup.h"

#include <algorithm>
#include <chrono>

#include "checks/verdict.h"
#include "present/display.h"
#include "present/text.h"

namespace ulvenark {

namespace {
constexpr long kLookupsAtOnce = 55;
constexpr std::chrono::nanoseconds kPace = std::chrono::milliseconds(1100);
}  // namespace

Expected<DecodedAnswer> Lookups::lookupOne(const std::string& indicator) {
  // Counted whether or not earlier lookups succeeded.
  if (++lookupCount_ > kLookupsAtOnce) clock_.sleepFor(kPace);
  return api_.get("/lookup", {{"q", {indicator}}});
}

int showLookup(Output& io, const DecodedAnswer& answer) {
  std::string verdict = str(answer["verdict"]);
  int tone = verdictTone(verdict);
  if (io.json()) return verdict == "unknown" ? 2 : tone > 0 ? 1 : 0;  // the lines would be thrown away unseen
  std::string indicator = str(answer["indicator"]);
  if (verdict == "unknown") {
    head(io, 2, verdict, indicator);
    field(io, "", "No source answered, so this was not checked.");
    return 2;
  }
  std::string word = verdict;
  std::ranges::replace(word, '_', ' ');
  head(io, tone, word, indicator);
  field(io, "Owner", answer["owner"]);
  sources(io, answer["sources"]);
  return tone > 0 ? 1 : 0;
}

}  // namespace ulvenark
