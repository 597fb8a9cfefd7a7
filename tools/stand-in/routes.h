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

}  // namespace ulvenark::standin
