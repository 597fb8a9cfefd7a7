#pragma once
#include <string>

#include "client/request.h"
#include "json/document.h"
#include "present/output.h"
#include "util/clock.h"
#include "util/expected.h"

namespace ulvenark {

// Has the service scan a link in its browser and waits for the verdict:
// while the scan runs, asks again every 3 seconds (on `clock`), at most 20
// times, with the progress indicator on io's standard error. `fresh` asks for
// a new scan instead of an earlier result.
Expected<DecodedAnswer> scanLink(Api& api, Output& io, Clock& clock, bool fresh,
                                 const std::string& link);

// 0 for "safe", 2 for "unknown", 1 for any other verdict.
int urlStatus(const DecodedAnswer& answer);

// The verdict line with the safety score, the summary, the sources and the
// details.
void showURL(Output& io, const DecodedAnswer& answer);

}  // namespace ulvenark
