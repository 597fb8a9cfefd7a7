#include "client/text_input.h"

#include <utf8proc.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/error_text.h"
#include "platform/file.h"
#include "util/fatal.h"
#include "util/sanitize.h"

namespace ulvenark {

namespace {

// Input that cannot skip to its tail is cut back to kInputLimit whenever more
// than this is held, so a long pipe costs bounded memory.
constexpr std::size_t kHoldLimit = 4 * kInputLimit;
constexpr std::size_t kChunk = 65'536;

enum class ByteOrder { None, Little, Big };

ByteOrder byteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return ByteOrder::Little;
  if (bytes.starts_with("\xFE\xFF")) return ByteOrder::Big;
  return ByteOrder::None;
}

// The 16-bit unit at byte i (i + 1 must exist).
char16_t unitAt(std::string_view bytes, std::size_t i, ByteOrder order) {
  unsigned first = static_cast<unsigned char>(bytes[i]);
  unsigned second = static_cast<unsigned char>(bytes[i + 1]);
  return static_cast<char16_t>(order == ByteOrder::Little ? first | second << 8
                                                          : first << 8 | second);
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// UTF-16 without a mark; a last odd byte is dropped, an unpaired surrogate
// becomes U+FFFD.
std::string decodeUtf16(std::string_view bytes, ByteOrder order) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = unitAt(bytes, i, order);
    if (isHighSurrogate(unit) && i + 3 < bytes.size()) {
      char32_t low = unitAt(bytes, i + 2, order);
      if (isLowSurrogate(low)) {
        appendUtf8(text, 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(text, isHighSurrogate(unit) || isLowSurrogate(unit) ? U'\uFFFD' : unit);
  }
  return text;
}

// The length of the valid UTF-8 sequence that starts the bytes, or 0.
std::size_t validSequence(std::string_view bytes) {
  if (static_cast<unsigned char>(bytes.front()) < 0x80) return 1;
  utf8proc_int32_t codePoint = 0;
  utf8proc_ssize_t size = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                                           static_cast<utf8proc_ssize_t>(bytes.size()), &codePoint);
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

// UTF-8 kept as it is, with one "?" for each run of bytes that is not, in
// place: the text never grows, so a log is held once. utf8proc tells only
// that a sequence is invalid, not how long it is, so a bad run is walked a
// byte at a time until a valid sequence starts.
void mendUtf8(std::string& bytes) {
  std::string_view in = bytes;
  std::size_t out = 0;
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t start = i;
    while (i < in.size()) {
      std::size_t size = validSequence(in.substr(i));
      if (size == 0) break;
      i += size;
    }
    if (out != start) std::memmove(bytes.data() + out, bytes.data() + start, i - start);
    out += i - start;
    if (i == in.size()) break;
    while (i < in.size() && validSequence(in.substr(i)) == 0) ++i;
    bytes[out++] = '?';  // where the run was: out never passes i
  }
  bytes.resize(out);
}

// What has been read of an input so far.
struct Held {
  std::string bytes;
  std::uint64_t skipped = 0;  // bytes of the input before `bytes`
  std::string start;          // the input's first two bytes, once they are skipped

  void keepLast(std::size_t n) {
    if (bytes.size() <= n) return;
    if (skipped == 0) start = bytes.substr(0, 2);
    std::size_t cut = bytes.size() - n;
    bytes.erase(0, cut);
    skipped += cut;
  }
};

// The system's text for errno, after the operation and the path.
[[noreturn]] void failed(std::string_view operation, const std::string& path) {
  std::string reason = platform::systemErrorText(errno);
  die(std::string(operation) + " " + sanitize(path) + ": " + reason);
}

// Closes a file on every way out, die() included.
struct FileCloser {
  int fd;
  ~FileCloser() { platform::closeFile(fd); }
};

// A large regular file is read from its tail only. Any failure here is
// silent: reading then starts at the beginning. Gives the bytes that are left
// to read of a regular file, and kHoldLimit for other inputs.
std::size_t skipToTail(int fd, Held& held) {
  std::optional<platform::FileStatus> info = platform::fileStatus(fd);
  if (!info || !info->regular) return kHoldLimit;
  if (info->size <= kInputLimit) return static_cast<std::size_t>(info->size);
  // Just opened, so this reads the byte-order mark, if any.
  char mark[2];
  bool marked = platform::readSome(fd, mark, sizeof mark) == sizeof mark;
  std::uint64_t at = info->size - kInputLimit;
  if (!platform::seekTo(fd, at)) {
    platform::seekTo(fd, 0);
    return kHoldLimit;
  }
  if (marked) held.start.assign(mark, sizeof mark);
  held.skipped = at;
  return kInputLimit;
}

// `expected`: the bytes to come, when known, else kHoldLimit.
void readAll(int fd, const std::string& path, Held& held, std::size_t expected) {
  // Reserved once, so that the buffer does not move while the input is read
  // (unless a file grows meanwhile), and is the text's own in the end.
  held.bytes.reserve(expected + kChunk);
  for (;;) {
    std::size_t size = held.bytes.size();
    held.bytes.resize(size + kChunk);
    std::ptrdiff_t n = platform::readSome(fd, held.bytes.data() + size, kChunk);
    if (n < 0) failed("read", path);
    held.bytes.resize(size + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n == 0) return;
    if (held.bytes.size() > kHoldLimit) held.keepLast(kInputLimit);
  }
}

// decode, in the bytes' own room where it can.
std::string decodeHeld(std::string bytes) {
  ByteOrder order = byteOrderMark(bytes);
  if (order != ByteOrder::None) return decodeUtf16(std::string_view(bytes).substr(2), order);
  mendUtf8(bytes);
  return bytes;
}

// A tail starts with its first whole line. It is decoded as decode() reads
// it when it starts with a byte-order mark itself; otherwise as the whole
// input would be: a UTF-16 input, known by the mark at its start, keeps its
// byte order, and its tail is read in units counted from the input's start.
std::string decodeTail(Held& held) {
  std::string_view bytes = held.bytes;
  std::size_t lineFeed = bytes.find('\n');
  std::string_view tail = bytes.substr(lineFeed == std::string_view::npos ? 0 : lineFeed + 1);
  if (ByteOrder own = byteOrderMark(tail); own != ByteOrder::None) {
    return decodeUtf16(tail.substr(2), own);
  }
  ByteOrder order = byteOrderMark(held.start);
  if (order == ByteOrder::None) {
    held.bytes.erase(0, bytes.size() - tail.size());
    mendUtf8(held.bytes);
    return std::move(held.bytes);
  }
  std::size_t from = held.skipped % 2;
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
    if (unitAt(bytes, i, order) == u'\n') return decodeUtf16(bytes.substr(i + 2), order);
  }
  return decodeUtf16(bytes.substr(from), order);
}

}  // namespace

std::string decode(std::string_view bytes) { return decodeHeld(std::string(bytes)); }

InputText readText(const std::string& path) {
  Held held;
  if (path == "-") {
    readAll(0, path, held, kHoldLimit);  // standard input stays open
  } else {
    int fd = platform::openForReading(path);
    if (fd < 0) failed("open", path);
    FileCloser closer{fd};
    readAll(fd, path, held, skipToTail(fd, held));
  }
  held.keepLast(kInputLimit);
  InputText input;
  if (held.skipped == 0) {
    input.text = decodeHeld(std::move(held.bytes));
  } else {
    input.text = decodeTail(held);
    input.notice = sanitize(path) + " is larger than 3 MB, so only its last 3 MB are read.\n";
  }
  // A long pipe filled more room than its tail needs.
  if (input.text.capacity() > 2 * input.text.size() + kChunk) input.text.shrink_to_fit();
  return input;
}

}  // namespace ulvenark
