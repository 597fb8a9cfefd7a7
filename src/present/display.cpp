#include "present/display.h"

namespace ulvenark {

namespace {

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

}  // namespace

std::string shown(const Value& value) { return value.isAbsent() ? "<nil>" : str(value); }

void eachShownPiece(const Value& value, const std::function<void(std::string_view)>& piece) {
  Chunker chunker{piece, {}};
  shownInto(value, chunker);
  chunker.flush();
}

std::size_t shownSize(const Value& value) {
  SizeCounter counter;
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
