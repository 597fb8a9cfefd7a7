// Text made safe for the terminal: whatever the bytes, sanitize, str and shown
// give valid UTF-8 without control or format characters, keep every visible
// ASCII character, and sanitising their output again changes nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "checks.h"
#include "decode_json.h"
#include "json/document.h"
#include "present/display.h"

namespace {

using ulvenark::fuzz::require;

std::string visibleAscii(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c > ' ' && c < 0x7f) out += c;
  }
  return out;
}

void requireSafe(const std::string& text) {
  require(ulvenark::fuzz::isTerminalSafe(text), "valid UTF-8 without Cc or Cf characters");
  require(ulvenark::sanitize(text) == text, "sanitising safe text changes nothing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ulvenark;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text = sanitize(bytes);
  requireSafe(text);
  require(visibleAscii(text) == visibleAscii(bytes), "sanitize keeps visible ASCII");

  // The same bytes as an answer, when they are JSON: its display form printed
  // both ways values reach the terminal.
  if (std::optional<Value> value = decodeJson(bytes)) {
    requireSafe(str(*value));
    requireSafe(shown(*value));
  }
  return 0;
}
