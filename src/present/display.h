#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "client/answer.h"

namespace ulvenark {

// The text form of a value: "<nil>" for absent, strings as they are, numbers as
// received, true/false, "[a b]" for arrays, "map[k:v ...]" for objects with
// keys in byte order. Not sanitised.
std::string displayForm(const Value& value);

// One code point read from the start of non-empty UTF-8 text. A byte that does
// not start a valid sequence (stray continuation, overlong form, surrogate,
// truncated sequence) reads as U+FFFD of size 1, so every bad byte shows as one
// replacement character.
struct CodePoint {
  char32_t value;
  std::size_t size;
};
CodePoint firstCodePoint(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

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
