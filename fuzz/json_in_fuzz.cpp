// The JSON reader of service answers: any bytes decode or are refused without
// harm, and what the writer makes of a decoded value is valid UTF-8 that reads
// back as the same value.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "checks.h"
#include "decode_json.h"
#include "json/document.h"
#include "json/writer.h"

namespace {

using ulvenark::Value;
using ulvenark::fuzz::require;

std::string withReplacementCharacters(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    utf8proc_int32_t codePoint = 0;
    utf8proc_ssize_t size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                             static_cast<utf8proc_ssize_t>(text.size()), &codePoint);
    if (size > 0) {
      out += text.substr(0, static_cast<std::size_t>(size));
    } else {
      out += "\uFFFD";
      size = 1;
    }
    text.remove_prefix(static_cast<std::size_t>(size));
  }
  return out;
}

// The value as it reads back from the writer's output: every byte that is not
// valid UTF-8, in strings and keys, is U+FFFD. Keys that become equal so are
// one key, and the later member in the text counts, as for any repeated key.
Value readBack(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::String:
      return Value::string(withReplacementCharacters(value.text()));
    case Value::Kind::Array: {
      Value::Array items;
      for (const Value& item : value.items()) items.push_back(readBack(item));
      return Value::array(items);
    }
    case Value::Kind::Object: {
      Value::Object members;
      for (const ulvenark::Member& member : value.members()) {
        members.insert_or_assign(withReplacementCharacters(unescapedKey(member)), readBack(member.value));
      }
      return Value::object(members);
    }
    default:
      return value;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ulvenark;
  std::optional<Value> value = decodeJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;

  std::string written = toJson(*value, {});
  require(fuzz::isValidUtf8(written), "toJson writes valid UTF-8");
  std::optional<Value> reread = decodeJson(written);
  require(reread.has_value(), "what toJson writes decodes");
  std::string rewritten = toJson(*reread, {});
  require(rewritten == toJson(readBack(*value), {}), "what toJson writes decodes to the same value");

  std::optional<Value> fromIndented = decodeJson(toJson(*value, {.indent = true, .escapes = JsonEscapes::Html}));
  require(fromIndented && toJson(*fromIndented, {}) == rewritten,
          "indented, HTML-escaped output decodes to the same value");
  return 0;
}
