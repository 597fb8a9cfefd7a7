#include "util/unicode_space.h"

#include <utf8proc.h>

#include <cstddef>

namespace ulvenark {

bool isWhiteSpace(char32_t c) {
  return (c >= U'\u0009' && c <= U'\u000D') || c == U' ' || c == U'\u0085' || c == U'\u00A0' ||
         c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200A') || c == U'\u2028' || c == U'\u2029' ||
         c == U'\u202F' || c == U'\u205F' || c == U'\u3000';
}

namespace {

// The length of the white-space character `text` starts with, or 0.
std::size_t spaceAtStart(std::string_view text) {
  utf8proc_int32_t c = 0;
  utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                        static_cast<utf8proc_ssize_t>(text.size()), &c);
  return n > 0 && isWhiteSpace(static_cast<char32_t>(c)) ? static_cast<std::size_t>(n) : 0;
}

// The length of the white-space character `text` ends with, or 0. Every
// white-space character takes at most 3 bytes in UTF-8.
std::size_t spaceAtEnd(std::string_view text) {
  for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
    if (spaceAtStart(text.substr(text.size() - n)) == n) return n;
  }
  return 0;
}

}  // namespace

std::string_view trimSpace(std::string_view text) {
  while (std::size_t n = spaceAtStart(text)) text.remove_prefix(n);
  while (std::size_t n = spaceAtEnd(text)) text.remove_suffix(n);
  return text;
}

}  // namespace ulvenark
