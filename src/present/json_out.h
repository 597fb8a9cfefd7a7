#pragma once
#include <string>

#include "client/answer.h"

namespace ulvenark {

struct JsonStyle {
  bool indent = false;      // members and elements on lines of their own, two spaces a level
  bool escapeHtml = false;  // "<", ">" and "&" as \u003c, \u003e and \u0026
};

// Writes a value as JSON: object keys in ascending byte order, numbers exactly
// as received, an absent value as null, U+2028 and U+2029 always escaped, and
// bytes that are not valid UTF-8 as \ufffd. No trailing line feed.
std::string toJson(const Value& value, JsonStyle style);

}  // namespace ulvenark
