#pragma once
#include "client/answer.h"
#include "present/output.h"

namespace ulvenark {

// Writes an answer as one JSON document and a line feed to standard output
// (never to the results writer): indented on a terminal, compact elsewhere.
void dump(Output& io, const Value& answer);

}  // namespace ulvenark
