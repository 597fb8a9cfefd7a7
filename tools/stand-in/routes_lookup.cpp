/*
 * Turns the verdict that `judge` gives an indicator into canned threat-list answers, taken from
 * one constant table. The HTTP route writes the matching row out as JSON, source by source, while
 * the text form only counts the sources that list the indicator. Both pick their row through the
 * same function, so they agree on any indicator. Nothing here is modified between calls.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "routes.h"

namespace ulvenark::standin {

namespace {

// In the table, a source that did not answer is never marked as listing the indicator.
struct Source {
  std::string_view name;
  bool answered;
  bool listed;
  std::string_view detail;
};

struct Judgement {
  Verdict verdict;
  std::string_view word;
  std::vector<Source> sources;
};

// What the threat lists say for each verdict of the test indicators.
const Judgement kJudgements[] = {
    {Verdict::clean, "clean", {{"blockroll", true, false, ""}, {"spamfold", true, false, ""}}},
    {Verdict::suspicious,
     "suspicious",
     {{"blockroll", true, false, ""}, {"spamfold", true, true, "seen in spam runs"}}},
    {Verdict::malicious,
     "malicious",
     {{"blockroll", true, true, "botnet controller"},
      {"phishwatch", true, true, "phishing kit"},
      {"spamfold", false, false, ""}}},
    {Verdict::unknown, "unknown", {{"blockroll", false, false, ""}, {"spamfold", false, false, ""}}},
};

// The search result is dereferenced unchecked, so the table must hold a row for every verdict
// `judge` can return. The reference points into that table and stays valid.
const Judgement& judgementOf(std::string_view indicator) {
  return *std::ranges::find(kJudgements, judge(indicator), &Judgement::verdict);
}

std::string sourceJson(const Source& s) {
  std::string out = R"({"source":)" + quote(s.name) + R"(,"answered":)" +
                    (s.answered ? "true" : "false") + R"(,"listed":)" + (s.listed ? "true" : "false");
  if (!s.detail.empty()) out += R"(,"detail":)" + quote(s.detail);
  return out + "}";
}

}  // namespace

// GET /api/v1/lookup?q=<indicator>, judged by the test indicators.
Reply lookup(const ReceivedRequest& request) {
  std::optional<std::string> q = queryValue(request, "q");
  if (!q || q->empty()) return missingParameter("q");
  const Judgement& judgement = judgementOf(*q);
  std::string sources;
  for (const Source& s : judgement.sources) {
    // `sources` is empty only before the first entry, so commas fall between entries.
    sources += (sources.empty() ? "" : ",") + sourceJson(s);
  }
  // Carries its own leading comma, so leaving it empty keeps the JSON well formed.
  std::string owner =
      judgement.verdict == Verdict::unknown ? "" : R"(,"owner":"Example Hosting Ltd")";
  return json(200, R"({"indicator":)" + quote(*q) + R"(,"verdict":)" + quote(judgement.word) +
                       owner + R"(,"sources":[)" + sources + "]}");
}

// The same judgement in one line, as the MCP lookup tool gives it.
std::string lookupText(std::string_view indicator) {
  const Judgement& judgement = judgementOf(indicator);
  if (judgement.verdict == Verdict::unknown) {
    return std::string(indicator) + ": unknown, no threat list answered";
  }
  // The total includes sources that did not answer: a malicious indicator gives "listed by 2 of 3
  // threat lists".
  auto listed = std::ranges::count_if(judgement.sources, &Source::listed);
  return std::string(indicator) + ": " + std::string(judgement.word) + ", listed by " +
         std::to_string(listed) + " of " + std::to_string(judgement.sources.size()) +
         " threat lists";
}

}  // namespace ulvenark::standin
