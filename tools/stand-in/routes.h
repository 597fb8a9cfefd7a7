#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "stand_in.h"

namespace ulvenark::standin {

// The service's own answer to a request that no test has overridden.
Reply defaultReply(const ReceivedRequest& request);

// Helpers for the routes, which live in routes*.cpp, one function each, and
// are listed in the route table of routes.cpp.
Reply json(int status, std::string body);
std::string quote(std::string_view text);  // as a JSON string literal
std::optional<std::string> queryValue(const ReceivedRequest& request, const std::string& name);
Reply missingParameter(std::string_view name);

// routes_url.cpp
Reply submitScan(const ReceivedRequest& request);
Reply pollScan(const ReceivedRequest& request);
// routes_threat.cpp
Reply threatLevel(const ReceivedRequest& request);
Reply vorta(const ReceivedRequest& request);

// GET /api/v1/lookup (routes_lookup.cpp)
Reply lookup(const ReceivedRequest& request);

// POST /api/v1/file (routes_file.cpp)
Reply analyzeFile(const ReceivedRequest& request);

// POST /mcp (routes_mcp.cpp)
Reply mcp(const ReceivedRequest& request);

// POST /api/v1/logs/analyze and /api/v1/logs/parse (routes_logs.cpp)
Reply logsAnalyze(const ReceivedRequest& request);
Reply logsParse(const ReceivedRequest& request);

}  // namespace ulvenark::standin
