#include "present/display.h"

#include <utf8proc.h>

#include "json/strings.h"
#include "json/walk.h"

namespace ulvenark {

namespace {

// The display form, built without recursion.
class DisplayForm final : public Visitor {
 public:
  explicit DisplayForm(std::string& out) : out_(out) {}

  void scalar(const Document& doc, std::size_t at, std::size_t end) override {
    switch (doc.bytes()[at]) {
      case 'n':
        out_ += "<nil>";
        return;
      case '"':
        appendUnescaped(out_, doc.bytes().substr(at + 1, end - at - 2));
        return;
      default:
        out_ += doc.bytes().substr(at, end - at);  // numbers as received, true, false
    }
  }
  void open(bool object, bool) override { out_ += object ? "map[" : "["; }
  void item(bool first, std::size_t) override {
    if (!first) out_ += ' ';
  }
  void key(std::string_view rawKey) override {
    appendUnescaped(out_, rawKey);
    out_ += ':';
  }
  void close(bool, bool, std::size_t) override { out_ += ']'; }

 private:
  std::string& out_;
};

}  // namespace

std::string displayForm(const Value& value) {
  if (value.isAbsent()) return "<nil>";
  std::string out;
  DisplayForm form(out);
  walk(*value.document(), value.offset(), form);
  return out;
}

namespace {

// Counts the bytes that sanitising gives, so that the text is made at its size
// at once: growing it would hold the old copy and the new one together.
struct Counter {
  std::size_t size = 0;
  void append(std::string_view text) { size += text.size(); }
  void codePoint(char32_t cp) {
    char bytes[4];
    size += static_cast<std::size_t>(encodeUtf8(cp, bytes));
  }
};

struct Appender {
  std::string& out;
  void append(std::string_view text) { out += text; }
  void codePoint(char32_t cp) { appendUtf8(out, cp); }
};

template <class Sink>
void sanitizeCodePoint(char32_t cp, Sink& sink) {
  if (cp == U'\n' || cp == U'\t') {
    sink.append(" ");
    return;
  }
  utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF) return;
  sink.codePoint(cp);
}

template <class Sink>
void sanitizeInto(std::string_view text, Sink& sink) {
  while (!text.empty()) {
    std::size_t plain = 0;  // printable ASCII, kept as it is
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F) ++plain;
    sink.append(text.substr(0, plain));
    text.remove_prefix(plain);
    if (text.empty()) return;
    CodePoint cp = firstCodePoint(text);
    text.remove_prefix(cp.size);
    sanitizeCodePoint(cp.value, sink);
  }
}

// The text of a raw JSON string, sanitised, read straight from its escaped
// form. No valid UTF-8 sequence runs across an escape (an escape gives whole
// code points), so each stretch between escapes is sanitised on its own.
template <class Sink>
void sanitizeRawInto(std::string_view raw, Sink& sink) {
  Unescaper in(raw);
  while (true) {
    sanitizeInto(in.plainRun(), sink);
    if (in.atEnd()) return;
    sanitizeCodePoint(in.escaped(), sink);
  }
}

// Hands on what it is given in pieces of about kShownPiece bytes.
struct Chunker {
  const std::function<void(std::string_view)>& piece;
  std::string buffer;

  void append(std::string_view text) {
    if (text.size() >= kShownPiece) {
      flush();
      piece(text);  // a long run of the answer itself, not copied
      return;
    }
    buffer += text;
    if (buffer.size() >= kShownPiece) flush();
  }
  void codePoint(char32_t cp) {
    appendUtf8(buffer, cp);
    if (buffer.size() >= kShownPiece) flush();
  }
  void flush() {
    if (!buffer.empty()) piece(buffer);
    buffer.clear();
  }
};

// The display form sanitised straight into `sink`, a piece at a time: each
// string, key or scalar on its own. That is the same as sanitising the whole
// form, as no valid UTF-8 sequence runs across the ASCII that separates them.
template <class Sink>
class ShownForm final : public Visitor {
 public:
  explicit ShownForm(Sink& sink) : sink_(sink) {}

  void scalar(const Document& doc, std::size_t at, std::size_t end) override {
    switch (doc.bytes()[at]) {
      case 'n':
        sink_.append("<nil>");
        return;
      case '"':
        sanitizeRawInto(doc.bytes().substr(at + 1, end - at - 2), sink_);
        return;
      default:
        sink_.append(doc.bytes().substr(at, end - at));  // numbers as received, true, false
    }
  }
  void open(bool object, bool) override { sink_.append(object ? "map[" : "["); }
  void item(bool first, std::size_t) override {
    if (!first) sink_.append(" ");
  }
  void key(std::string_view rawKey) override {
    sanitizeRawInto(rawKey, sink_);
    sink_.append(":");
  }
  void close(bool, bool, std::size_t) override { sink_.append("]"); }

 private:
  Sink& sink_;
};

// str() of the value into `sink`, the display form never made whole. Absent
// gives nothing.
template <class Sink>
void shownInto(const Value& value, Sink& sink) {
  if (value.isAbsent()) return;
  ShownForm<Sink> form(sink);
  walk(*value.document(), value.offset(), form);
}

// What `fill` gives, made at its size: `fill` is run once to count, once to
// append.
template <class Fill>
std::string madeAtSize(Fill&& fill) {
  Counter counter;
  fill(counter);
  std::string out;
  out.reserve(counter.size);
  Appender appender{out};
  fill(appender);
  return out;
}

}  // namespace

std::string sanitize(std::string_view text) {
  return madeAtSize([text](auto& sink) { sanitizeInto(text, sink); });
}

std::string str(const Value& value) { return value.isAbsent() ? std::string() : shown(value); }

std::string shown(const Value& value) {
  if (value.isAbsent()) return "<nil>";
  return madeAtSize([&value](auto& sink) { shownInto(value, sink); });
}

void eachShownPiece(const Value& value, const std::function<void(std::string_view)>& piece) {
  Chunker chunker{piece, {}};
  shownInto(value, chunker);
  chunker.flush();
}

std::size_t shownSize(const Value& value) {
  Counter counter;
  shownInto(value, counter);
  return counter.size;
}

bool shownIs(const Value& value, std::string_view text) {
  return shownSize(value) == text.size() && str(value) == text;
}

bool sameShown(const Value& a, const Value& b) {
  if (shownSize(a) != shownSize(b)) return false;
  return a.raw() == b.raw() || str(a) == str(b);
}

}  // namespace ulvenark
