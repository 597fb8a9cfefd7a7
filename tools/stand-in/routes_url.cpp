// The link scan: a submitted link is "running" and finishes at its second
// poll, so a client is seen to wait and ask again.
#include <rapidjson/document.h>

#include <map>
#include <mutex>
#include <string>

#include "build_config.h"
#include "routes.h"

namespace ulvenark::standin {

namespace {

constexpr int kPollsToFinish = 2;
constexpr std::string_view kPollPrefix = "/api/v1/url/";

struct Scan {
  std::string link;
  int polls = 0;
};

// Scans by id. The route functions run on the server's worker threads.
std::mutex scansMutex;
std::map<std::string, Scan> scans;
int scansSubmitted = 0;

std::optional<std::string> submittedLink(const std::string& body) {
  rapidjson::Document document;
  document.Parse(body.c_str(), body.size());
  if (document.HasParseError() || !document.IsObject()) return std::nullopt;
  auto url = document.FindMember("url");
  if (url == document.MemberEnd() || !url->value.IsString()) return std::nullopt;
  return std::string(url->value.GetString(), url->value.GetStringLength());
}

std::string running(const std::string& id) {
  return R"({"status":"running","id":)" + quote(id) + "}";
}

// Links that look like bait are judged malicious, everything else safe.
std::string finished(const std::string& id, const std::string& link) {
  const bool bait = link.find("phish") != std::string::npos;
  const std::string report = quote(std::string(build::kSiteAddress) + "/scan/" + id);
  if (bait) {
    return R"({"status":"done","id":)" + quote(id) + R"(,"url":)" + quote(link) +
           R"(,"verdict":"malicious","safety_score":4,)"
           R"("summary":"The page imitates a bank's sign-in form and sends what is typed to a )"
           R"(host registered two days ago. Do not enter any password on it.",)"
           R"("threat_sources":[{"source":"PhishWatch","answered":true,"listed":true,)"
           R"("detail":"credential phishing"},{"source":"OpenBlock","answered":true,"listed":false},)"
           R"({"source":"SlowList","answered":false}],)"
           R"("final_url":"https://login-verify.phish.example/step2",)"
           R"("domain":{"age_days":2},"report":)" + report + "}";
  }
  return R"({"status":"done","id":)" + quote(id) + R"(,"url":)" + quote(link) +
         R"(,"verdict":"safe","safety_score":96,)"
         R"("summary":"The page loads normally, asks for nothing and sends no data elsewhere.",)"
         R"("threat_sources":[{"source":"PhishWatch","answered":true,"listed":false},)"
         R"({"source":"OpenBlock","answered":true,"listed":false}],)"
         R"("final_url":)" + quote(link) + R"(,"domain":{"age_days":4017},"report":)" + report + "}";
}

}  // namespace

// POST /api/v1/url {"url": <link>, "fresh": <bool>}
Reply submitScan(const ReceivedRequest& request) {
  std::optional<std::string> link = submittedLink(request.body);
  if (!link || link->empty()) return missingParameter("url");
  std::lock_guard lock(scansMutex);
  std::string id = "scan-" + std::to_string(++scansSubmitted);
  scans[id] = Scan{*link};
  return json(200, running(id));
}

// GET /api/v1/url/<id>
Reply pollScan(const ReceivedRequest& request) {
  std::string id = request.path.substr(kPollPrefix.size());
  std::lock_guard lock(scansMutex);
  auto found = scans.find(id);
  if (found == scans.end()) return json(404, R"({"error":"No such scan.","code":"not_found"})");
  Scan& scan = found->second;
  if (++scan.polls < kPollsToFinish) return json(200, running(id));
  return json(200, finished(id, scan.link));
}

}  // namespace ulvenark::standin
