#pragma once
#include <utf8proc.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "util/utf8.h"

namespace ulvenark {

// Text made safe for a terminal: line feed and tab become a space, other
// control characters (Cc) and format characters (Cf) are removed, and every
// byte that is not valid UTF-8 becomes U+FFFD.
std::string sanitize(std::string_view text);

// The same rule for text that comes in pieces, written to a sink: anything
// with append(std::string_view) and codePoint(char32_t). Each piece is
// sanitised on its own, so a piece must not end inside a UTF-8 sequence; a
// code point already decoded (from an escape) goes through sanitizeCodePoint.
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

// A sink that sanitises what it is given on its way to `out`.
template <class Sink>
struct Sanitizing {
  Sink& out;
  void append(std::string_view text) { sanitizeInto(text, out); }
  void codePoint(char32_t cp) { sanitizeCodePoint(cp, out); }
};

// Counts the bytes a sink would be given.
struct SizeCounter {
  std::size_t size = 0;
  void append(std::string_view text) { size += text.size(); }
  void codePoint(char32_t cp) {
    char bytes[4];
    size += static_cast<std::size_t>(encodeUtf8(cp, bytes));
  }
};

struct StringAppender {
  std::string& out;
  void append(std::string_view text) { out += text; }
  void codePoint(char32_t cp) { appendUtf8(out, cp); }
};

// What `fill` gives a sink, made at its size at once (`fill` runs once to
// count, once to append): growing the text would hold the old copy and the
// new one together.
template <class Fill>
std::string madeAtSize(Fill&& fill) {
  SizeCounter counter;
  fill(counter);
  std::string out;
  out.reserve(counter.size);
  StringAppender appender{out};
  fill(appender);
  return out;
}

}  // namespace ulvenark
