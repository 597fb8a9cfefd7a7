#pragma once
#include <string>

#include "cli/context.h"
#include "json/document.h"
#include "present/output.h"
#include "util/expected.h"

namespace ulvenark {

// Has the service scan a link in its browser and waits for the verdict:
// while the scan runs, asks again every 3 seconds, at most 20 times.
Expected<DecodedAnswer> scanLink(Context& ctx, const std::string& link);

// The verdict line with the safety score, the summary, the sources and the
// details; 0 for "safe", 2 for "unknown", 1 for any other verdict.
int showURL(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
