#include "bridge/message.h"

#include <cstddef>
#include <optional>

#include "json/document.h"
#include "json/scanner.h"
#include "json/strings.h"
#include "json/writer.h"

namespace ulvenark {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (isSpace(text[at])) ++at;
  return at;
}

// Where the one value of `text` starts, when the text is exactly one JSON
// value with white space around it.
std::optional<std::size_t> valueStart(std::string_view text) {
  Scanner scanner({.until = Scanner::Until::End});
  if (scanner.finish(text) != Scanner::Result::Done) return std::nullopt;
  return scanner.valueStart();
}

// A member name that reads "id" in any letter case, escapes undone.
bool isIdName(std::string_view rawName) {
  Unescaper name(rawName);
  return (name.next() | 0x20) == 'i' && (name.next() | 0x20) == 'd' && name.next() < 0;
}

}  // namespace

bool isJson(std::string_view bytes) { return valueStart(bytes).has_value(); }

std::string_view messageId(std::string_view message) {
  std::optional<std::size_t> start = valueStart(message);
  if (!start || message[*start] != '{') return {};
  std::string_view id;
  std::size_t at = skipSpace(message, *start + 1);
  while (message[at] == '"') {
    std::size_t nameEnd = endOfString(message, at);
    std::size_t value = skipSpace(message, skipSpace(message, nameEnd) + 1);
    std::size_t valueEnd = endOfValue(message, value);
    if (isIdName(message.substr(at + 1, nameEnd - at - 2))) id = message.substr(value, valueEnd - value);
    at = skipSpace(message, valueEnd);
    if (message[at] == ',') at = skipSpace(message, at + 1);
  }
  return id;
}

std::string errorAnswer(std::string_view id, std::string_view text) {
  constexpr JsonStyle kStyle{.indent = false, .escapeHtml = true};
  // The id is written anew from its value: white space outside strings goes,
  // and bytes that are not UTF-8 become \ufffd.
  std::optional<Value> idValue = decodeJson(id);
  // Members in ascending order, like every object the program writes.
  return R"({"error":{"code":-32000,"message":)" + toJsonString(text, kStyle) + R"(},"id":)" +
         (idValue ? toJson(*idValue, kStyle) : std::string("null")) + R"(,"jsonrpc":"2.0"})";
}

}  // namespace ulvenark
