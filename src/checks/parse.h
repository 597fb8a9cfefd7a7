#pragma once
#include <string>
#include <string_view>

#include "json/document.h"
#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// Reads one log ("-" is standard input) and asks the service to turn its
// lines into records of named fields.
Expected<DecodedAnswer> parseLog(Api& api, Output& io, const std::string& path);

// The format and line count, then one line of name=value pairs per record;
// with `csv` the records as a CSV table instead. It judges nothing: the
// command's status is 0.
void showParse(Output& io, const DecodedAnswer& answer, bool csv);

// A CSV cell a spreadsheet will not run as a formula: an apostrophe before a
// leading "=", "+", "-" or "@", and double quotes around a text holding a
// comma, a double quote or a line feed.
std::string csvCell(std::string_view text);

}  // namespace ulvenark
