#include "json/writer.h"

#include "json/strings.h"
#include "json/walk.h"
#include "util/utf8.h"

namespace ulvenark {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool isHtmlCharacter(char32_t cp) { return cp == '<' || cp == '>' || cp == '&'; }

// Bytes that end a plain run: those that may be written escaped, and every
// byte beyond ASCII, which is checked as UTF-8.
bool needsCare(unsigned char byte, JsonEscapes escapes) {
  return byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\' ||
         (escapes == JsonEscapes::Html && isHtmlCharacter(byte));
}

// DEL, the C1 controls and the bidirectional controls.
bool actsOnTerminal(char32_t cp) {
  return cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E ||
         cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Characters escaped beyond what JSON requires.
bool escapedBeyondJson(char32_t cp, JsonEscapes escapes) {
  if (cp == 0x2028 || cp == 0x2029) return true;
  return escapes == JsonEscapes::Html ? isHtmlCharacter(cp) : actsOnTerminal(cp);
}

void appendUnicodeEscape(std::string& out, char32_t cp) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xf];
}

void appendCodePoint(std::string& out, char32_t cp, JsonEscapes escapes) {
  if (escapedBeyondJson(cp, escapes)) return appendUnicodeEscape(out, cp);
  if (cp >= 0x80) return appendUtf8(out, cp);
  char c = static_cast<char>(cp);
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
  if (cp < 0x20) {
    appendUnicodeEscape(out, cp);
  } else {
    out += c;
  }
}

// How many bytes at the start of `text` go into a JSON string as they are.
std::size_t plainRunSize(std::string_view text, JsonEscapes escapes) {
  std::size_t plain = 0;
  while (plain < text.size() && !needsCare(static_cast<unsigned char>(text[plain]), escapes)) ++plain;
  return plain;
}

// Bytes as they go inside a JSON string.
void appendEscaped(std::string& out, std::string_view text, JsonEscapes escapes) {
  while (!text.empty()) {
    std::size_t plain = plainRunSize(text, escapes);
    out.append(text.data(), plain);
    text.remove_prefix(plain);
    if (text.empty()) break;
    CodePoint cp = firstCodePoint(text);
    // A byte outside valid UTF-8 reads as U+FFFD of size 1; every valid
    // non-ASCII form is longer.
    if (static_cast<unsigned char>(text.front()) >= 0x80 && cp.size == 1) {
      out += "\\ufffd";
    } else {
      appendCodePoint(out, cp.value, escapes);
    }
    text.remove_prefix(cp.size);
  }
}

}  // namespace

class JsonWriter::Visit final : public Visitor {
 public:
  explicit Visit(JsonWriter& w) : w_(w) {}

  void scalar(const Document& doc, std::size_t at, std::size_t end) override {
    std::string_view text = doc.bytes();
    if (text[at] != '"') {
      w_.buffer_ += text.substr(at, end - at);
      w_.pieceDone();
      return;
    }
    string(text.substr(at + 1, end - at - 2));
  }
  void open(bool object, bool) override { w_.buffer_ += object ? '{' : '['; }
  void item(bool first, std::size_t depth) override {
    if (!first) w_.buffer_ += ',';
    newLine(depth);
    w_.pieceDone();
  }
  void key(std::string_view rawKey) override {
    string(rawKey);
    w_.buffer_ += w_.style_.indent ? ": " : ":";
  }
  void close(bool object, bool empty, std::size_t depth) override {
    if (!empty) newLine(depth);
    w_.buffer_ += object ? '}' : ']';
    w_.pieceDone();
  }

  // A string of the document, from its escaped form: `raw` lies between the
  // string's quotes in the document.
  void string(std::string_view raw) {
    // Most strings, keys above all, are written as they stand, quotes
    // included: nothing to unescape or escape.
    if (raw.size() <= kPieceBytes && plainRunSize(raw, w_.style_.escapes) == raw.size()) {
      w_.buffer_.append(raw.data() - 1, raw.size() + 2);
      w_.pieceDone();
      return;
    }
    w_.buffer_ += '"';
    Unescaper in(raw);
    while (true) {
      std::string_view run = in.plainRun();
      // Long runs go in slices, so that one huge string does not pile up.
      while (run.size() > kPieceBytes) {
        std::size_t cut = kPieceBytes;
        while (cut > 0 && (static_cast<unsigned char>(run[cut]) & 0xC0) == 0x80) --cut;
        if (cut == 0) cut = kPieceBytes;
        appendEscaped(w_.buffer_, run.substr(0, cut), w_.style_.escapes);
        run.remove_prefix(cut);
        w_.pieceDone();
      }
      appendEscaped(w_.buffer_, run, w_.style_.escapes);
      if (in.atEnd()) break;
      appendCodePoint(w_.buffer_, in.escaped(), w_.style_.escapes);
      w_.pieceDone();  // a long string of short runs between escapes
    }
    w_.buffer_ += '"';
    w_.pieceDone();
  }

 private:
  void newLine(std::size_t depth) {
    if (!w_.style_.indent) return;
    w_.buffer_ += '\n';
    w_.buffer_.append(2 * depth, ' ');
  }

  JsonWriter& w_;
};

void JsonWriter::value(const Value& value) {
  if (value.isAbsent()) {
    buffer_ += "null";
    return;
  }
  Visit visit(*this);
  walk(*value.document(), value.offset(), visit);
}

void JsonWriter::raw(std::string_view text) {
  buffer_ += text;
  pieceDone();
}

void JsonWriter::pieceDone() {
  if (buffer_.size() >= kPieceBytes) flush();
}

void JsonWriter::flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

std::string toJson(const Value& value, JsonStyle style) {
  std::string out;
  {
    JsonWriter writer(style, [&](std::string_view piece) { out += piece; });
    writer.value(value);
    writer.flush();
  }
  return out;
}

std::string toJsonString(std::string_view text, JsonStyle style) {
  std::string out = "\"";
  appendEscaped(out, text, style.escapes);
  return out + '"';
}

}  // namespace ulvenark
