/*
 * Reads and writes UTF-8 one code point at a time. Decoding goes through utf8proc and turns a
 * failure into U+FFFD of size 1, so a loop over the text moves on past any bad byte.
 */
#include "util/utf8.h"

#include <utf8proc.h>

namespace ulvenark {

CodePoint firstCodePoint(std::string_view text) {
  // Plain ASCII needs no table.
  if (static_cast<unsigned char>(text.front()) < 0x80) return {static_cast<char32_t>(text.front()), 1};
  utf8proc_int32_t value = 0;
  utf8proc_ssize_t size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                           static_cast<utf8proc_ssize_t>(text.size()), &value);
  if (size <= 0) return {U'\uFFFD', 1};
  return {static_cast<char32_t>(value), static_cast<std::size_t>(size)};
}

void appendValidUtf8(std::string& out, std::string_view text) {
  while (!text.empty()) {
    CodePoint cp = firstCodePoint(text);
    // Size 1 with a high first byte can only mean a bad byte, since valid non-ASCII takes at least
    // two. A genuine U+FFFD in the text has size 3 and is copied unchanged.
    if (cp.size == 1 && static_cast<unsigned char>(text.front()) >= 0x80) {
      out += "\uFFFD";
    } else {
      out += text.substr(0, cp.size);
    }
    text.remove_prefix(cp.size);
  }
}

// The lead byte tells the length and each later byte carries six bits: U+20AC gives E2 82 AC.
int encodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void appendUtf8(std::string& out, char32_t codePoint) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(encodeUtf8(codePoint, bytes)));
}

}  // namespace ulvenark
