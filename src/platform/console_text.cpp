/*
 * Turns UTF-16 text arriving in pieces into UTF-8, holding a high surrogate that ends one piece
 * until the next; an empty piece or Ctrl-Z ends the input for good.
 */
#include "platform/console_text.h"

#include "util/utf8.h"

namespace ulvenark::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char16_t kCtrlZ = 0x1A;

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ConsoleText::next(std::u16string_view piece) {
  std::string utf8;
  if (ended_) return utf8;
  if (piece.empty()) ended_ = true;
  for (char16_t unit : piece) {
    if (unit == kCtrlZ) {
      ended_ = true;
      break;
    }
    if (highSurrogate_ != 0) {
      char16_t high = highSurrogate_;
      highSurrogate_ = 0;
      if (isLowSurrogate(unit)) {
        // 0xD83D then 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        appendUtf8(utf8, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{unit} - 0xDC00));
        continue;
      }
      // The held half stays unpaired; `unit` is still handled below, as it may start a pair
      // itself.
      appendUtf8(utf8, kReplacement);
    }
    if (isHighSurrogate(unit)) {
      highSurrogate_ = unit;
    } else {
      appendUtf8(utf8, isLowSurrogate(unit) ? kReplacement : char32_t{unit});
    }
  }
  // No later piece can complete the pair now.
  if (ended_ && highSurrogate_ != 0) {
    highSurrogate_ = 0;
    appendUtf8(utf8, kReplacement);
  }
  return utf8;
}

}  // namespace ulvenark::platform
