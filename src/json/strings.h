#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvenark {

// Helpers for JSON strings in checked text. A raw string is what stands
// between the quotes, escapes and all.

// One past the closing quote of the string whose opening quote is at `at`.
std::size_t endOfString(std::string_view text, std::size_t at);

// Reads the bytes a raw string stands for, one at a time. An escaped
// surrogate without its other half reads as U+FFFD.
class Unescaper {
 public:
  explicit Unescaper(std::string_view raw) : rest_(raw) {}
  // The next byte, or -1 at the end.
  int next();
  // The longest stretch of bytes that need no unescaping, taken from the
  // front (empty when an escape comes next or at the end).
  std::string_view plainRun();
  // The code point of the escape at the front, taken; only when plainRun()
  // was empty and the end is not reached.
  char32_t escaped();
  bool atEnd() const { return rest_.empty() && pendingAt_ >= pendingSize_; }

 private:
  std::string_view rest_;
  char pending_[4] = {};
  int pendingSize_ = 0;
  int pendingAt_ = 0;
};

// Reads the bytes of a raw string as the JSON writer writes its text: the
// bytes it stands for, each byte that is not part of valid UTF-8 read as the
// three bytes of U+FFFD. Holds a few bytes, whatever the string's length.
class MendedReader {
 public:
  explicit MendedReader(std::string_view raw) : in_(raw) {}
  // The next byte, or -1 at the end.
  int next();

 private:
  Unescaper in_;
  char ahead_[4] = {};  // bytes unescaped, not yet mended
  int aheadSize_ = 0;
  char out_[4] = {};  // one code point mended, being read
  int outSize_ = 0;
  int outAt_ = 0;
};

// <0, 0 or >0 as the bytes of `a` order before, as, or after those of `b`
// (as std::string compares them), reading no further than the shorter of the
// two. Each reads its bytes with next(), -1 at the end, as MendedReader does.
template <class A, class B>
int compareBytes(A a, B b) {
  while (true) {
    int x = a.next();
    int y = b.next();
    if (x != y) return x < y ? -1 : 1;
    if (x < 0) return 0;
  }
}

void appendUnescaped(std::string& out, std::string_view raw);

// True when the unescaped text of `raw` is `text`.
bool rawEquals(std::string_view raw, std::string_view text);

// `text` as a JSON string: quotes, backslashes and control characters
// escaped, every other byte kept as it is.
void appendQuoted(std::string& out, std::string_view text);

}  // namespace ulvenark
