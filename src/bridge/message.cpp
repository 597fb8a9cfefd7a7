#include "bridge/message.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "json/document.h"
#include "json/scanner.h"
#include "json/space.h"
#include "json/strings.h"
#include "json/writer.h"

namespace ulvenark {

namespace {

// Where the one value of `text` starts, when the text is exactly one JSON
// value with white space around it, nested at most `maxDepth` levels.
std::optional<std::size_t> valueStart(std::string_view text, std::size_t maxDepth) {
  Scanner scanner({.until = Scanner::Until::End, .maxDepth = maxDepth});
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

Scan scan(std::string_view text, std::size_t maxDepth) {
  std::optional<std::size_t> start = valueStart(text, maxDepth);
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

// A string's raw text with its characters escaped as the program writes them;
// its escapes stay as they are, so each stands for what it stood for before,
// a lone surrogate included.
void appendRawString(std::string& out, std::string_view raw, JsonStyle style) {
  while (!raw.empty()) {
    std::size_t escape = raw.find('\\');
    std::string_view plain = raw.substr(0, escape);
    std::string quoted = toJsonString(plain, style);
    out.append(quoted, 1, quoted.size() - 2);
    if (escape == std::string_view::npos) break;
    std::size_t length = raw[escape + 1] == 'u' ? 6 : 2;  // \uXXXX or \n, \", ...
    out += raw.substr(escape, length);
    raw.remove_prefix(escape + length);
  }
}

// The id, checked JSON text, as the same JSON value: white space outside
// strings dropped.
std::string compactId(std::string_view id, JsonStyle style) {
  std::string out;
  for (std::size_t at = 0; at < id.size();) {
    if (id[at] == '"') {
      std::size_t end = endOfString(id, at);
      out += '"';
      appendRawString(out, id.substr(at + 1, end - at - 2), style);
      out += '"';
      at = end;
    } else if (isJsonSpace(id[at])) {
      ++at;
    } else {
      out += id[at++];
    }
  }
  return out;
}

}  // namespace

// A message's id is found however deep the message nests, so that its client
// gets an answer: checking it holds a bit per level, and the members are
// stepped over with a counter.
std::string_view messageId(std::string_view message) { return scan(message, SIZE_MAX).id; }

AnswerCheck checkAnswer(std::string_view body) {
  Scan found = scan(body, kMaxDepth);
  bool noId = found.id.empty() || found.id == "null";
  return {.json = found.valid, .idlessError = found.object && found.hasError && noId};
}

std::string errorAnswer(std::string_view id, std::string_view text) {
  constexpr JsonStyle kStyle{.indent = false, .escapes = JsonEscapes::Html};
  // Members in ascending order, like every object the program writes.
  return R"({"error":{"code":-32000,"message":)" + toJsonString(text, kStyle) + R"(},"id":)" +
         compactId(id, kStyle) + R"(,"jsonrpc":"2.0"})";
}

}  // namespace ulvenark
