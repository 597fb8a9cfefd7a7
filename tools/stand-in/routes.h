#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "stand_in.h"
#include "test_indicators.h"

namespace ulvenark::standin {

// The link scans of one stand-in. The routes run on the server's worker
// threads.
struct LinkScans {
  struct Scan {
    std::string link;
    int polls = 0;
  };
  std::mutex mutex;
  std::map<std::string, Scan> byId;
  std::map<std::string, std::string> lastIdOfLink;  // for a repeated scan
  int submitted = 0;
  int pollsToFinish = 2;
};

// The service's own answer to a request that no test has overridden.
Reply defaultReply(const ReceivedRequest& request, LinkScans& scans);

// Helpers for the routes, which live in routes*.cpp, one function each, and
// are listed in the route table of routes.cpp.
Reply json(int status, std::string body);
std::string quote(std::string_view text);  // as a JSON string literal
std::optional<std::string> queryValue(const ReceivedRequest& request, const std::string& name);
Reply missingParameter(std::string_view name);

// routes_url.cpp
Reply submitScan(const ReceivedRequest& request, LinkScans& scans);
Reply pollScan(const ReceivedRequest& request, LinkScans& scans);
// routes_threat.cpp
Reply threatLevel(const ReceivedRequest& request);
Reply vorta(const ReceivedRequest& request);

// GET /api/v1/lookup (routes_lookup.cpp)
Reply lookup(const ReceivedRequest& request);
// The same judgement in one line, as the MCP lookup tool gives it.
std::string lookupText(std::string_view indicator);

// POST /api/v1/file (routes_file.cpp)
Reply analyzeFile(const ReceivedRequest& request);

// POST /mcp (routes_mcp.cpp)
Reply mcp(const ReceivedRequest& request);
// The answer to an MCP message sent with a refused key (`refused`) or with
// one whose scans are used up.
Reply mcpRefusal(const ReceivedRequest& request, bool refused);

// POST /api/v1/logs/analyze and /api/v1/logs/parse (routes_logs.cpp)
Reply logsAnalyze(const ReceivedRequest& request);
Reply logsParse(const ReceivedRequest& request);

}  // namespace ulvenark::standin
