#pragma once
#include "json/document.h"
#include "present/output.h"

namespace ulvenark {

// Writes an answer as one JSON document and a line feed to standard output:
// indented on a terminal, compact elsewhere. A large answer goes out in pieces.
void dump(Output& io, const Value& answer);

}  // namespace ulvenark
