#pragma once
#include <string_view>

#include "json/document.h"
#include "present/output.h"

namespace ulvenark {

// The tone of a verdict word, compared exactly: "high", "critical" and
// "malicious" are red (1), "medium" and "suspicious" yellow (2), anything else
// green (0).
int verdictTone(std::string_view verdict);
// The same for str() of an answer's value, which is not made when it is long.
int verdictTone(const Value& verdict);

// The "Listed by" and "Did not answer" detail lines for a list of source
// objects (any other value counts as an empty list).
void sources(Output& io, const Value& list);

}  // namespace ulvenark
