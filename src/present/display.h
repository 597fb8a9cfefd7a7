#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "json/document.h"
#include "util/utf8.h"

namespace ulvenark {

// The text form of a value: "<nil>" for absent, strings as they are, numbers as
// received, true/false, "[a b]" for arrays, "map[k:v ...]" for objects with
// keys in byte order. Not sanitised.
std::string displayForm(const Value& value);

// Text made safe for a terminal: line feed and tab become a space, other
// control characters (Cc) and format characters (Cf) are removed, and every
// byte that is not valid UTF-8 becomes U+FFFD.
std::string sanitize(std::string_view text);

// The sanitised display form of a value; the empty text for an absent value.
std::string str(const Value& value);
inline std::string str(std::string_view text) { return sanitize(text); }

// The display form, sanitised, with "<nil>" kept for an absent value: how
// values printed "as they are" reach the terminal.
std::string shown(const Value& value);

}  // namespace ulvenark
