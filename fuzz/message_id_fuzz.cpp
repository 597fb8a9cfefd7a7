// The bridge's reading of a message: any bytes are judged JSON or not without
// harm, an id is taken only from a valid message, and the error answer that
// echoes it is one line of JSON carrying the same id.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/message.h"
#include "checks.h"
#include "decode_json.h"
#include "json/document.h"
#include "json/writer.h"

namespace {

bool isJson(std::string_view bytes) { return ulvenark::checkAnswer(bytes).json; }

// The value that raw JSON text stands for, in one comparable form: written
// twice, so that bytes outside UTF-8 (written as the escape \ufffd) and the
// character U+FFFD (written as itself) end alike.
std::optional<std::string> canonical(std::string_view json) {
  std::optional<ulvenark::Value> value = ulvenark::decodeJson(json);
  if (!value) return std::nullopt;
  std::optional<ulvenark::Value> again = ulvenark::decodeJson(ulvenark::toJson(*value, {}));
  if (!again) return std::nullopt;
  return ulvenark::toJson(*again, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ulvenark;
  using fuzz::require;
  std::string_view message(reinterpret_cast<const char*>(data), size);
  bool valid = isJson(message);
  std::string_view id = messageId(message);
  if (id.empty()) return 0;

  require(valid, "only a valid message has an id");
  require(id.data() >= message.data() && id.data() + id.size() <= message.data() + message.size(),
          "the id is a span of the message");
  require(isJson(id), "the id is one JSON value");

  std::string answer = errorAnswer(id, message);  // any bytes as the error text
  require(isJson(answer), "the error answer is JSON");
  require(fuzz::isValidUtf8(answer), "the error answer is UTF-8");
  require(answer.find('\n') == std::string::npos, "the error answer is one line");
  std::optional<std::string> sent = canonical(id);
  require(sent && sent == canonical(messageId(answer)), "the error answer carries the same id");
  return 0;
}
