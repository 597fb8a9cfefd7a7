#pragma once
#include <span>
#include <string>
#include <string_view>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// How hard the internet is attacked right now.
Expected<DecodedAnswer> fetchThreatLevel(Api& api);

// The risk of critical infrastructure failing together; the first argument,
// when there is one, is sent as the scope and the rest are ignored.
Expected<DecodedAnswer> fetchRisk(Api& api, std::span<const std::string> args);

// The style code of a level text, chosen by the level's display form: "1" and
// "2" bold red, "3" bold yellow, anything else bold.
std::string_view levelStyle(std::string_view level);

// The level line, the attack pressure and up to five most attacked targets.
// It judges nothing: the command's status is 0.
void showThreat(Output& io, const DecodedAnswer& answer);

// One line for each of the scopes spain, eu and world that the answer holds, in
// that order. It judges nothing: the command's status is 0.
void showRisk(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
