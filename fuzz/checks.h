#pragma once
// Properties the fuzz targets check on what the program makes of any input.
#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ulvenark::fuzz {

// Stops the run when a property fails, so that libFuzzer keeps the input.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

// True when `text` is valid UTF-8 and `accept` holds for each of its code points.
template <class Accept>
bool eachCodePoint(std::string_view text, Accept&& accept) {
  while (!text.empty()) {
    utf8proc_int32_t codePoint = 0;
    utf8proc_ssize_t size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                             static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
    if (size <= 0 || !accept(codePoint)) return false;
    text.remove_prefix(static_cast<std::size_t>(size));
  }
  return true;
}

inline bool isValidUtf8(std::string_view text) {
  return eachCodePoint(text, [](utf8proc_int32_t) { return true; });
}

// Valid UTF-8 without control (Cc) or format (Cf) characters: safe to show on a terminal.
inline bool isTerminalSafe(std::string_view text) {
  return eachCodePoint(text, [](utf8proc_int32_t codePoint) {
    utf8proc_category_t category = utf8proc_category(codePoint);
    return category != UTF8PROC_CATEGORY_CC && category != UTF8PROC_CATEGORY_CF;
  });
}

}  // namespace ulvenark::fuzz
