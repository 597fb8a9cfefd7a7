// Log text as read for analysis: any bytes decode to valid UTF-8, and bytes
// that already are valid UTF-8 come through unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.h"
#include "client/text_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ulvenark;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text = decode(bytes);
  fuzz::require(fuzz::isValidUtf8(text), "decode gives valid UTF-8");
  // A byte-order mark is never valid UTF-8, so such input is read as UTF-8.
  if (fuzz::isValidUtf8(bytes)) fuzz::require(text == bytes, "valid UTF-8 is kept as it is");
  return 0;
}
