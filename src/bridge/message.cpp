#include "bridge/message.h"

#include <cstddef>
#include <optional>

#include "json/document.h"
#include "json/scanner.h"
#include "json/space.h"
#include "json/strings.h"
#include "json/writer.h"

namespace ulvenark {

namespace {

// Where the one value of `text` starts, when the text is exactly one JSON
// value with white space around it.
std::optional<std::size_t> valueStart(std::string_view text) {
  Scanner scanner({.until = Scanner::Until::End});
  if (scanner.finish(text) != Scanner::Result::Done) return std::nullopt;
  return scanner.valueStart();
}

// True when the unescaped member name reads `lower` in any letter case.
bool named(std::string_view rawName, std::string_view lower) {
  Unescaper name(rawName);
  for (char c : lower) {
    if ((name.next() | 0x20) != c) return false;
  }
  return name.next() < 0;
}

// What the top-level members of a text say, when it is exactly one JSON value.
struct Scan {
  bool valid = false;
  bool object = false;
  std::string_view id;  // the last member named "id" in any case
  bool hasError = false;
};

Scan scan(std::string_view text) {
  std::optional<std::size_t> start = valueStart(text);
  if (!start) return {};
  Scan found;
  found.valid = true;
  found.object = text[*start] == '{';
  if (!found.object) return found;
  // Checked text: each member is a key, a colon and a value, then "," or "}".
  std::size_t at = skipSpace(text, *start + 1);
  while (text[at] == '"') {
    std::size_t nameEnd = endOfString(text, at);
    std::string_view rawName = text.substr(at + 1, nameEnd - at - 2);
    std::size_t value = skipSpace(text, skipSpace(text, nameEnd) + 1);
    std::size_t valueEnd = endOfValue(text, value);
    if (named(rawName, "id")) found.id = text.substr(value, valueEnd - value);
    if (named(rawName, "error")) found.hasError = true;
    at = skipSpace(text, valueEnd);
    if (text[at] == ',') at = skipSpace(text, at + 1);
  }
  return found;
}

}  // namespace

std::string_view messageId(std::string_view message) { return scan(message).id; }

AnswerCheck checkAnswer(std::string_view body) {
  Scan found = scan(body);
  bool noId = found.id.empty() || found.id == "null";
  return {.json = found.valid, .idlessError = found.object && found.hasError && noId};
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
