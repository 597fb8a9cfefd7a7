// The link scan: a submitted link is "running" and finishes at its second
// poll (or as set), so a client is seen to wait and ask again. A link scanned
// before gives that scan again unless a fresh scan is asked for.
#include <rapidjson/document.h>

#include <string>

#include "build_config.h"
#include "routes.h"

namespace ulvenark::standin {

namespace {

constexpr std::string_view kPollPrefix = "/api/v1/url/";

struct Submission {
  std::string link;
  bool fresh = false;
};

// Gives nullopt for malformed JSON, a body that is not an object, or a url that is missing or not
// a string. An empty link passes here and is turned down by submitScan. IsObject comes before
// FindMember, which needs an object.
std::optional<Submission> submitted(const std::string& body) {
  rapidjson::Document document;
  document.Parse(body.c_str(), body.size());
  if (document.HasParseError() || !document.IsObject()) return std::nullopt;
  auto url = document.FindMember("url");
  if (url == document.MemberEnd() || !url->value.IsString()) return std::nullopt;
  auto fresh = document.FindMember("fresh");
  // The explicit length keeps a link whole even with a NUL inside it. Anything but a JSON true,
  // such as 1 or "true", leaves fresh off.
  return Submission{std::string(url->value.GetString(), url->value.GetStringLength()),
                    fresh != document.MemberEnd() && fresh->value.IsTrue()};
}

std::string running(const std::string& id) {
  return R"({"status":"running","id":)" + quote(id) + "}";
}

// The verdict of the test indicators, in the words of a link scan.
std::string finished(const std::string& id, const std::string& link) {
  // This leaves the JSON object open and report closes it, so each verdict's own fields must go
  // between the two.
  const std::string start = R"({"status":"done","id":)" + quote(id) + R"(,"url":)" + quote(link);
  const std::string report =
      R"(,"report":)" + quote(std::string(build::kSiteAddress) + "/scan/" + id) + "}";
  switch (judge(link)) {
    case Verdict::malicious:
      return start +
             R"(,"verdict":"malicious","safety_score":4,)"
             R"("summary":"The page imitates a bank's sign-in form and sends what is typed to a )"
             R"(host registered two days ago. Do not enter any password on it.",)"
             R"("threat_sources":[{"source":"PhishWatch","answered":true,"listed":true,)"
             R"("detail":"credential phishing"},{"source":"OpenBlock","answered":true,"listed":false},)"
             R"({"source":"SlowList","answered":false}],)"
             R"("final_url":"https://login-verify.phish.example/step2",)"
             R"("domain":{"age_days":2})" + report;
    case Verdict::suspicious:
      return start +
             R"(,"verdict":"suspicious","safety_score":41,)"
             R"("summary":"The page asks for a card number on a domain registered last week.",)"
             R"("threat_sources":[{"source":"PhishWatch","answered":true,"listed":false},)"
             R"({"source":"OpenBlock","answered":true,"listed":true,"detail":"new domain"}],)"
             R"("final_url":)" + quote(link) + R"(,"domain":{"age_days":6})" + report;
    // Unlike the other verdicts, this one carries no safety_score, final_url or domain.
    case Verdict::unknown:
      return start +
             R"(,"verdict":"unknown","summary":"The page did not load.",)"
             R"("threat_sources":[{"source":"PhishWatch","answered":false},)"
             R"({"source":"OpenBlock","answered":false}])" + report;
    case Verdict::clean:
      break;
  }
  return start +
         R"(,"verdict":"safe","safety_score":96,)"
         R"("summary":"The page loads normally, asks for nothing and sends no data elsewhere.",)"
         R"("threat_sources":[{"source":"PhishWatch","answered":true,"listed":false},)"
         R"({"source":"OpenBlock","answered":true,"listed":false}],)"
         R"("final_url":)" + quote(link) + R"(,"domain":{"age_days":4017})" + report;
}

// With pollsToFinish at 2, a new scan has 0 polls and is running, the first poll makes it 1 and
// still running, the second makes it 2 and finished. At 0 the submission itself already answers
// with the verdict.
std::string progressOf(const std::string& id, const LinkScans::Scan& scan, int pollsToFinish) {
  return scan.polls < pollsToFinish ? running(id) : finished(id, scan.link);
}

}  // namespace

// POST /api/v1/url {"url": <link>, "fresh": <bool>}
Reply submitScan(const ReceivedRequest& request, LinkScans& scans) {
  std::optional<Submission> submission = submitted(request.body);
  if (!submission || submission->link.empty()) return missingParameter("url");
  // Held to the end, because the maps, the counter and pollsToFinish are shared between requests,
  // and id below refers into lastIdOfLink.
  std::lock_guard lock(scans.mutex);
  if (!submission->fresh) {
    auto earlier = scans.lastIdOfLink.find(submission->link);
    if (earlier != scans.lastIdOfLink.end()) {
      const std::string& id = earlier->second;
      // at() finds the scan because a link's id is recorded only after its byId entry, under the
      // same lock. Submitting again does not count as a poll.
      return json(200, progressOf(id, scans.byId.at(id), scans.pollsToFinish));
    }
  }
  std::string id = "scan-" + std::to_string(++scans.submitted);
  scans.byId[id] = LinkScans::Scan{submission->link};
  // A fresh scan takes over the link's entry, while the earlier one stays in byId and can still be
  // polled by its id.
  scans.lastIdOfLink[submission->link] = id;
  return json(200, progressOf(id, scans.byId[id], scans.pollsToFinish));
}

// GET /api/v1/url/<id>
Reply pollScan(const ReceivedRequest& request, LinkScans& scans) {
  // The path must start with the prefix, as substr throws on a shorter one: "/api/v1/url/scan-3"
  // gives "scan-3".
  std::string id = request.path.substr(kPollPrefix.size());
  std::lock_guard lock(scans.mutex);
  auto found = scans.byId.find(id);
  if (found == scans.byId.end()) {
    return json(404, R"({"error":"No such scan.","code":"not_found"})");
  }
  LinkScans::Scan& scan = found->second;
  // Counted before the answer is chosen, so this poll can be the one that finishes the scan.
  ++scan.polls;
  return json(200, progressOf(id, scan, scans.pollsToFinish));
}

}  // namespace ulvenark::standin
