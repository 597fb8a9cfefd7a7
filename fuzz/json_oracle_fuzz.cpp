// The scanner against RapidJSON on the same bytes: wherever RapidJSON can
// judge them, both take the same first value or both refuse, and they read the
// same value out of it. RapidJSON cannot judge numbers beyond a double's range
// or an escaped high surrogate without its low half (it refuses both, the
// scanner keeps them), and it passes a lone low surrogate on as bytes that are
// not UTF-8 (the scanner reads U+FFFD): such inputs are compared no further.
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks.h"
#include "decode_json.h"
#include "json/document.h"
#include "json/scanner.h"

namespace {

using ulvenark::fuzz::require;

// One line per event, as both readers see them.
class Events : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Events> {
 public:
  using Size = rapidjson::SizeType;
  bool Null() { return add("null"); }
  bool Bool(bool b) { return add(b ? "true" : "false"); }
  bool RawNumber(const char* text, Size length, bool) { return add("n " + std::string(text, length)); }
  bool String(const char* text, Size length, bool) { return add("s " + std::string(text, length)); }
  bool Key(const char* text, Size length, bool) { return add("k " + std::string(text, length)); }
  bool StartObject() { return open("{"); }
  bool StartArray() { return open("["); }
  bool EndObject(Size) { return close("}"); }
  bool EndArray(Size) { return close("]"); }

  std::string text;

 private:
  bool add(const std::string& event) {
    text += event;
    text += '\n';
    return true;
  }
  bool open(const char* event) {
    if (depth_ == ulvenark::kMaxDepth) return false;  // the program's own limit
    ++depth_;
    return add(event);
  }
  bool close(const char* event) {
    --depth_;
    return add(event);
  }
  std::size_t depth_ = 0;
};

void eventsOf(const ulvenark::Value& value, std::string& out) {
  using Kind = ulvenark::Value::Kind;
  switch (value.kind()) {
    case Kind::Absent: out += "null\n"; return;
    case Kind::Bool: out += value.isTrue() ? "true\n" : "false\n"; return;
    case Kind::Number: out += "n " + value.text() + "\n"; return;
    case Kind::String: out += "s " + value.text() + "\n"; return;
    case Kind::Array:
      out += "[\n";
      for (const ulvenark::Value& item : value.items()) eventsOf(item, out);
      out += "]\n";
      return;
    case Kind::Object:
      out += "{\n";
      for (const ulvenark::Member& member : value.members()) {
        out += "k " + unescapedKey(member) + "\n";
        eventsOf(member.value, out);
      }
      out += "}\n";
      return;
  }
}

bool hasEscapedLowSurrogate(std::string_view bytes) {
  for (std::size_t at = bytes.find("\\u"); at != bytes.npos; at = bytes.find("\\u", at + 2)) {
    if (at + 3 < bytes.size() && (bytes[at + 2] | 0x20) == 'd' &&
        std::string_view("cdefCDEF").find(bytes[at + 3]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
  rapidjson::MemoryStream stream(bytes.data(), bytes.size());
  Events oracle;
  rapidjson::Reader reader;
  rapidjson::ParseResult judged = reader.Parse<kFlags>(stream, oracle);
  if (judged.Code() == rapidjson::kParseErrorNumberTooBig ||
      judged.Code() == rapidjson::kParseErrorStringUnicodeSurrogateInvalid) {
    return 0;
  }

  std::string copy = bytes;
  ulvenark::Scanner scanner(
      {.until = ulvenark::Scanner::Until::FirstValue, .buildIndex = true, .mend = true});
  bool valid = scanner.finish(copy.data(), copy.size()) == ulvenark::Scanner::Result::Done;
  require(valid == !judged.IsError(), "the scanner and RapidJSON agree whether a value starts the bytes");
  if (!valid) return 0;
  require(ulvenark::endOfValue(copy, scanner.valueStart()) == stream.Tell(), "the value ends where RapidJSON stops");
  if (hasEscapedLowSurrogate(bytes)) return 0;

  std::string ours;
  eventsOf(ulvenark::documentOf(std::move(copy), scanner), ours);
  require(ours == oracle.text, "the scanner reads the value RapidJSON reads");
  return 0;
}
