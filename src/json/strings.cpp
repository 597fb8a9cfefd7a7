#include "json/strings.h"

#include <algorithm>
#include <cstring>

#include "util/utf8.h"

namespace ulvenark {

namespace {

unsigned hexUnit(std::string_view four) {
  unsigned unit = 0;
  for (char c : four.substr(0, 4)) {
    unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0')
                              : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    unit = unit * 16 + digit;
  }
  return unit;
}

}  // namespace

std::size_t endOfString(std::string_view text, std::size_t at) {
  const char* p = text.data() + at + 1;
  const char* end = text.data() + text.size();
  // Most strings, keys above all, are short and plain: a few bytes read one
  // by one cost less than a call to memchr.
  for (const char* shortEnd = p + std::min<std::ptrdiff_t>(16, end - p); p != shortEnd; ++p) {
    if (*p == '"') return static_cast<std::size_t>(p - text.data()) + 1;
    if (*p == '\\') break;
  }
  while (true) {
    const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
    if (quote == nullptr) return text.size();  // unchecked text only
    // The quote ends the string unless an odd number of backslashes escapes it.
    const char* back = quote;
    while (back > p && back[-1] == '\\') --back;
    if ((quote - back) % 2 == 0) return static_cast<std::size_t>(quote - text.data()) + 1;
    p = quote + 1;
  }
}

std::string_view Unescaper::plainRun() {
  std::size_t n = rest_.find('\\');
  if (n == std::string_view::npos) n = rest_.size();
  std::string_view run = rest_.substr(0, n);
  rest_.remove_prefix(n);
  return run;
}

char32_t Unescaper::escaped() {
  char kind = rest_[1];
  rest_.remove_prefix(2);
  switch (kind) {
    case 'b': return U'\b';
    case 'f': return U'\f';
    case 'n': return U'\n';
    case 'r': return U'\r';
    case 't': return U'\t';
    case 'u': break;
    default: return static_cast<char32_t>(kind);  // " \ /
  }
  unsigned unit = hexUnit(rest_);
  rest_.remove_prefix(4);
  if (unit >= 0xDC00 && unit <= 0xDFFF) return U'\uFFFD';
  if (unit < 0xD800 || unit > 0xDBFF) return unit;
  if (rest_.size() >= 6 && rest_[0] == '\\' && rest_[1] == 'u') {
    unsigned low = hexUnit(rest_.substr(2));
    if (low >= 0xDC00 && low <= 0xDFFF) {
      rest_.remove_prefix(6);
      return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return U'\uFFFD';
}

int Unescaper::next() {
  if (pendingAt_ < pendingSize_) return static_cast<unsigned char>(pending_[pendingAt_++]);
  if (rest_.empty()) return -1;
  if (rest_[0] != '\\') {
    int c = static_cast<unsigned char>(rest_[0]);
    rest_.remove_prefix(1);
    return c;
  }
  pendingSize_ = encodeUtf8(escaped(), pending_);
  pendingAt_ = 1;
  return static_cast<unsigned char>(pending_[0]);
}

int MendedReader::next() {
  if (outAt_ < outSize_) return static_cast<unsigned char>(out_[outAt_++]);
  if (aheadSize_ == 0) {
    int byte = in_.next();
    if (byte < 0x80) return byte;  // ASCII, escaped or not, or the end
    ahead_[aheadSize_++] = static_cast<char>(byte);
  }
  for (int byte = 0; aheadSize_ < 4 && (byte = in_.next()) >= 0;) ahead_[aheadSize_++] = static_cast<char>(byte);
  if (aheadSize_ == 0) return -1;
  CodePoint cp = firstCodePoint(std::string_view(ahead_, static_cast<std::size_t>(aheadSize_)));
  auto size = static_cast<int>(cp.size);
  if (size == 1 && static_cast<unsigned char>(ahead_[0]) >= 0x80) {
    outSize_ = encodeUtf8(U'\uFFFD', out_);
  } else {
    std::memcpy(out_, ahead_, cp.size);
    outSize_ = size;
  }
  std::memmove(ahead_, ahead_ + size, static_cast<std::size_t>(aheadSize_ - size));
  aheadSize_ -= size;
  outAt_ = 1;
  return static_cast<unsigned char>(out_[0]);
}

void appendUnescaped(std::string& out, std::string_view raw) {
  Unescaper in(raw);
  while (true) {
    out += in.plainRun();
    if (in.atEnd()) return;
    appendUtf8(out, in.escaped());
  }
}

bool rawEquals(std::string_view raw, std::string_view text) {
  // Every escape stands for fewer bytes than it takes, so a raw string
  // shorter than `text` never matches, and one of the same length only when
  // it holds no escape, that is, when it is `text` byte for byte.
  if (raw.size() <= text.size()) return raw == text && text.find('\\') == std::string_view::npos;
  if (raw.find('\\') == std::string_view::npos) return false;
  Unescaper in(raw);
  for (char c : text) {
    if (in.next() != static_cast<unsigned char>(c)) return false;
  }
  return in.next() < 0;
}

void appendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace ulvenark
