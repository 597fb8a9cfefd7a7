/*
 * Turns a value into JSON text held whole in one string. toJson starts a Writer at depth 0;
 * write() appends to the shared buffer and calls itself one level deeper for each element or
 * member, so nesting uses stack. Keys and string values both pass through appendString, which
 * hands ASCII to appendAscii byte by byte and takes the rest by code point.
 */
#include "present/json_out.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "present/display.h"

namespace ulvenark {

namespace {

void appendAscii(std::string& out, char c, bool escapeHtml) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default: break;
  }
  if (static_cast<unsigned char>(c) < 0x20 || (escapeHtml && (c == '<' || c == '>' || c == '&'))) {
    out += "\\u00";
    out += kHex[(c >> 4) & 0xf];
    out += kHex[c & 0xf];
  } else {
    out += c;
  }
}

void appendString(std::string& out, std::string_view text, bool escapeHtml) {
  out += '"';
  while (!text.empty()) {
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      appendAscii(out, text.front(), escapeHtml);
      text.remove_prefix(1);
      continue;
    }
    CodePoint cp = firstCodePoint(text);
    if (cp.value == U'\u2028') {
      out += "\\u2028";  // older JavaScript ends a string at these two
    } else if (cp.value == U'\u2029') {
      out += "\\u2029";
    } else if (cp.size == 1) {
      // A real U+FFFD in the text is three bytes long, so it takes the branch below and is copied
      // unescaped.
      out += "\\ufffd";  // a byte outside valid UTF-8: every valid non-ASCII form is longer
    } else {
      out += text.substr(0, cp.size);
    }
    text.remove_prefix(cp.size);
  }
  out += '"';
}

class Writer {
 public:
  explicit Writer(JsonStyle style) : style_(style) {}

  void write(const Value& value, int depth) {
    switch (value.kind()) {
      case Value::Kind::Absent:
        out_ += "null";
        break;
      case Value::Kind::String:
        appendString(out_, value.text(), style_.escapeHtml);
        break;
      case Value::Kind::Number:
        out_ += value.text();
        break;
      case Value::Kind::Bool:
        out_ += value.isTrue() ? "true" : "false";
        break;
      case Value::Kind::Array: {
        out_ += '[';
        const char* separator = "";
        for (const Value& item : value.items()) {
          out_ += separator;
          startLine(depth + 1);
          write(item, depth + 1);
          separator = ",";
        }
        // The closing bracket lines up with the line that opened the array: [1] indented at depth
        // 0 puts 1 after two spaces and ] at the margin. An empty array stays [].
        if (!value.items().empty()) startLine(depth);
        out_ += ']';
        break;
      }
      case Value::Kind::Object: {
        out_ += '{';
        const char* separator = "";
        // Nothing here sorts, so the promised key order rests on members().
        for (const auto& [key, member] : value.members()) {
          out_ += separator;
          startLine(depth + 1);
          appendString(out_, key, style_.escapeHtml);
          out_ += style_.indent ? ": " : ":";
          write(member, depth + 1);
          separator = ",";
        }
        if (!value.members().empty()) startLine(depth);
        out_ += '}';
        break;
      }
    }
  }

  // Leaves the buffer moved from, so it is called once, after write().
  std::string take() { return std::move(out_); }

 private:
  // Does nothing in compact style, so callers need not check. Depth 2 gives four spaces.
  void startLine(int depth) {
    if (!style_.indent) return;
    out_ += '\n';
    out_.append(2 * static_cast<std::size_t>(depth), ' ');
  }

  JsonStyle style_;
  std::string out_;
};

}  // namespace

std::string toJson(const Value& value, JsonStyle style) {
  Writer writer(style);
  writer.write(value, 0);
  return writer.take();
}

}  // namespace ulvenark
