#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvenark {

// One code point read from the start of non-empty UTF-8 text. A byte that does
// not start a valid sequence (stray continuation, overlong form, surrogate,
// truncated sequence) reads as U+FFFD of size 1, so every bad byte shows as one
// replacement character.
struct CodePoint {
  char32_t value;
  std::size_t size;
};
CodePoint firstCodePoint(std::string_view text);

// `text` with every byte that is not part of valid UTF-8 replaced by U+FFFD.
void appendValidUtf8(std::string& out, std::string_view text);

// Writes a code point as UTF-8 into `out` (room for 4 bytes); gives the length.
int encodeUtf8(char32_t codePoint, char* out);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace ulvenark
