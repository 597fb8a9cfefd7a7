#include "routes.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace ulvenark::standin {

Reply json(int status, std::string body) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// `text` as a JSON string literal.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The decoded value of a query parameter, or nothing when it is absent.
std::optional<std::string> queryValue(const ReceivedRequest& request, const std::string& name) {
  httplib::Params params;
  httplib::detail::parse_query_text(request.query, params);
  auto found = params.find(name);
  if (found == params.end()) return std::nullopt;
  return found->second;
}

Reply missingParameter(std::string_view name) {
  return json(400, R"({"error":"missing parameter","keys":[)" + quote(name) +
                       R"(],"code":"bad_request"})");
}

namespace {

// GET /api/v1/email?q=<address or domain>
Reply email(const ReceivedRequest& request) {
  static constexpr std::string_view kDisposableDomains[] = {
      "mailinator.example", "tempmail.example", "trashbox.example"};
  std::optional<std::string> q = queryValue(request, "q");
  if (!q || q->empty()) return missingParameter("q");
  std::size_t at = q->rfind('@');
  std::string domain = at == std::string::npos ? *q : q->substr(at + 1);
  bool disposable = std::ranges::find(kDisposableDomains, domain) !=
                    std::end(kDisposableDomains);
  return json(200, R"({"domain":)" + quote(domain) +
                       R"(,"disposable":)" + (disposable ? "true" : "false") + "}");
}

// GET /api/v1/account. A key whose scans are used up still shows its account.
Reply account(const ReceivedRequest& request) {
  if (!request.hasHeader("x-api-key")) {
    return json(200, R"({"plan":"anonymous","remaining":1,"daily_limit":1,"credits":0})");
  }
  int remaining = keyStanding(request.header("x-api-key")) == KeyStanding::limited ? 0 : 40;
  return json(200, R"({"plan":"free","remaining":)" + std::to_string(remaining) +
                       R"(,"daily_limit":50,"credits":0})");
}

using Answer = Reply (*)(const ReceivedRequest&, LinkScans&);

template <Reply (*route)(const ReceivedRequest&)>
Reply withoutScans(const ReceivedRequest& request, LinkScans&) {
  return route(request);
}

struct Route {
  std::string_view method;
  std::string_view path;  // ending in "/": also every path below it
  Answer answer;
};

constexpr Route kRoutes[] = {
    {"POST", "/mcp", withoutScans<mcp>},
    {"GET", "/api/v1/email", withoutScans<email>},
    {"GET", "/api/v1/lookup", withoutScans<lookup>},
    {"GET", "/api/v1/account", withoutScans<account>},
    {"POST", "/api/v1/url", submitScan},
    {"POST", "/api/v1/file", withoutScans<analyzeFile>},
    {"GET", "/api/v1/url/", pollScan},
    {"GET", "/api/v1/threat-level", withoutScans<threatLevel>},
    {"GET", "/api/v1/vorta", withoutScans<vorta>},
    {"POST", "/api/v1/logs/analyze", withoutScans<logsAnalyze>},
    {"POST", "/api/v1/logs/parse", withoutScans<logsParse>},
};

// The service looks at the key before anything else: it refuses a key of the
// wrong form or a refused one, and a key whose scans are used up everywhere
// but on the account's route. Through MCP the refusal is a JSON-RPC error.
std::optional<Reply> keyRefusal(const ReceivedRequest& request) {
  if (!request.hasHeader("x-api-key")) return std::nullopt;
  KeyStanding standing = keyStanding(request.header("x-api-key"));
  if (standing == KeyStanding::accepted ||
      (standing == KeyStanding::limited && request.path == "/api/v1/account")) {
    return std::nullopt;
  }
  const bool refused = standing == KeyStanding::refused;
  if (request.path == "/mcp") return mcpRefusal(request, refused);
  return refused ? json(401, R"({"error":"That key is not valid.","code":"bad_key"})")
                 : json(429, R"({"error":"No scans left today.","code":"limit"})");
}

}  // namespace

Reply defaultReply(const ReceivedRequest& request, LinkScans& scans) {
  const Route* route = std::ranges::find_if(kRoutes, [&](const Route& r) {
    return r.method == request.method &&
           (r.path == request.path || (r.path.ends_with('/') && request.path.starts_with(r.path)));
  });
  if (route == std::end(kRoutes)) {
    return json(404, R"({"error":"no such route","code":"not_found"})");
  }
  if (std::optional<Reply> refusal = keyRefusal(request)) return *refusal;
  return route->answer(request, scans);
}

}  // namespace ulvenark::standin
