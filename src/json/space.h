#pragma once
#include <cstddef>
#include <string_view>

namespace ulvenark {

// JSON's white space between tokens: space, tab, line feed, carriage return.
inline bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first place at or after `at` that is not white space; the size of
// `text` when only white space is left.
inline std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isJsonSpace(text[at])) ++at;
  return at;
}

}  // namespace ulvenark
