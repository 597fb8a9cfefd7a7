#include <string>
#include <string_view>

#include "routes.h"

namespace ulvenark::standin {

namespace {

// One threat list's answer about the indicator.
std::string source(std::string_view name, bool answered, bool listed, std::string_view detail) {
  std::string out = R"({"source":)" + quote(name) + R"(,"answered":)" +
                    (answered ? "true" : "false") + R"(,"listed":)" + (listed ? "true" : "false");
  if (!detail.empty()) out += R"(,"detail":)" + quote(detail);
  return out + "}";
}

}  // namespace

// GET /api/v1/lookup?q=<indicator>. The verdict follows the indicator's text:
// "evil" in it is malicious, "sus" suspicious, "unknown" unknown (no list
// answered), anything else clean.
Reply lookup(const ReceivedRequest& request) {
  std::optional<std::string> q = queryValue(request, "q");
  if (!q || q->empty()) return missingParameter("q");
  auto has = [&](std::string_view part) { return q->find(part) != std::string::npos; };

  std::string verdict = "clean";
  std::string sources;
  if (has("evil")) {
    verdict = "malicious";
    sources = source("blockroll", true, true, "botnet controller") + "," +
              source("phishwatch", true, true, "phishing kit") + "," +
              source("spamfold", false, false, "");
  } else if (has("sus")) {
    verdict = "suspicious";
    sources = source("blockroll", true, false, "") + "," +
              source("spamfold", true, true, "seen in spam runs");
  } else if (has("unknown")) {
    verdict = "unknown";
    sources = source("blockroll", false, false, "") + "," + source("spamfold", false, false, "");
  } else {
    sources = source("blockroll", true, false, "") + "," + source("spamfold", true, false, "");
  }
  std::string owner = verdict == "unknown" ? "" : R"(,"owner":"Example Hosting Ltd")";
  return json(200, R"({"indicator":)" + quote(*q) + R"(,"verdict":)" + quote(verdict) + owner +
                       R"(,"sources":[)" + sources + "]}");
}

}  // namespace ulvenark::standin
