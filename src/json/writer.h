#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "json/document.h"

namespace ulvenark {

// What a string's text escapes beyond what JSON itself requires (quote,
// backslash, U+0000-U+001F), by where the text goes. Both escape U+2028 and
// U+2029, which end a string in older JavaScript.
enum class JsonEscapes {
  // "<", ">" and "&" as \u003c, \u003e and \u0026: request bodies and the
  // bridge's answers, read by JSON readers only. Every other character raw.
  Html,
  // DEL, the C1 controls and the bidirectional controls, which a terminal
  // acts on; "<", ">" and "&" raw. A reader of the JSON still gets every
  // character, a terminal showing it sees plain text.
  Terminal,
};

struct JsonStyle {
  bool indent = false;  // members and elements on lines of their own, two spaces a level
  JsonEscapes escapes = JsonEscapes::Terminal;
};

// Writes values as JSON: object keys in ascending byte order (each once, the
// later of repeated keys), numbers exactly as received, an absent value as
// null, strings escaped as the style's JsonEscapes say, and bytes that are
// not valid UTF-8 as \ufffd. The text goes to `sink` in pieces of about kPieceBytes, so a
// value of any size is written with little memory.
// What is still held goes out at flush(), which the user calls when done: a
// sink may fail (out of memory), and a destructor must not.
class JsonWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  static constexpr std::size_t kPieceBytes = 1 << 18;

  JsonWriter(JsonStyle style, Sink sink) : style_(style), sink_(std::move(sink)) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter() = default;  // writes nothing: see flush()

  void value(const Value& value);
  // Text written as it is, such as a closing line feed.
  void raw(std::string_view text);
  void flush();

 private:
  class Visit;
  void pieceDone();

  JsonStyle style_;
  Sink sink_;
  std::string buffer_;
};

// A value as JSON in one string.
std::string toJson(const Value& value, JsonStyle style);
// Text as a JSON string, quotes included.
std::string toJsonString(std::string_view text, JsonStyle style);

}  // namespace ulvenark
