#pragma once
#include <span>
#include <string>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// Reads every log ("-" is standard input, named "stdin"; a file is named by
// its base name), then sends them all to the service's attack detection.
Expected<DecodedAnswer> analyzeLogs(Api& api, Output& io, std::span<const std::string> paths);

// The verdict with its score, the headline, the summary, at most 15 findings
// with the first log line of each, and the steps to take. 1 when the level is
// 1, 2 or 3, else 0.
int showLogs(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
