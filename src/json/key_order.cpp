#include "json/key_order.h"

#include <algorithm>
#include <cstring>

#include "json/strings.h"
#include "util/utf8.h"

namespace ulvenark {

namespace {

constexpr std::uint64_t kSpelled = std::uint64_t{1} << 31;
constexpr std::uint64_t kWhere = 0xFFFFFFFF;
constexpr std::size_t kUntilQuote = SIZE_MAX;

// Up to the first four bytes of a key, big-endian, zero past its end.
std::uint64_t firstBytes(const char* text, std::size_t size) {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    bytes = bytes << 8 | (i < size ? static_cast<unsigned char>(text[i]) : 0u);
  }
  return bytes;
}

std::uint32_t readWord(const char* at) {
  std::uint32_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

void writeWord(char* at, std::size_t word) {
  auto value = static_cast<std::uint32_t>(word);
  std::memcpy(at, &value, sizeof value);
}

}  // namespace

// A key's text: `size` bytes, or up to the first quote for a key read where it
// stands (its bytes hold no quote of their own then).
struct KeyOrder::KeyText {
  const char* data;
  std::size_t size;

  bool endsAt(std::size_t i) const { return size == kUntilQuote ? data[i] == '"' : i == size; }
};

namespace {

// <0, 0 or >0 as `a` orders before, as, or after `b`, reading no further than
// the shorter of the two.
template <class Text>
int compareTexts(const Text& a, const Text& b) {
  for (std::size_t i = 0;; ++i) {
    bool aEnds = a.endsAt(i);
    bool bEnds = b.endsAt(i);
    if (aEnds || bEnds) return aEnds == bEnds ? 0 : aEnds ? -1 : 1;
    auto x = static_cast<unsigned char>(a.data[i]);
    auto y = static_cast<unsigned char>(b.data[i]);
    if (x != y) return x < y ? -1 : 1;
  }
}

}  // namespace

KeyOrder::KeyOrder(std::string_view text, std::size_t count) : text_(text) { entries_.reserve(count); }

void KeyOrder::add(std::size_t key) {
  // Most keys are their own text: no escape, valid UTF-8.
  std::size_t i = key + 1;
  while (text_[i] != '"') {
    auto byte = static_cast<unsigned char>(text_[i]);
    if (byte == '\\') break;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    std::size_t size = firstCodePoint(text_.substr(i)).size;
    if (size == 1) break;  // not UTF-8: every valid form of a byte above 0x7F is longer
    i += size;
  }
  if (text_[i] == '"') {
    entries_.push_back(firstBytes(text_.data() + key + 1, i - key - 1) << 32 | key);
    return;
  }
  scratch_.clear();
  appendUnescaped(scratch_, text_.substr(key + 1, endOfString(text_, key) - key - 2));
  std::size_t record = spelled_.size();
  spelled_.append(8, '\0');
  appendValidUtf8(spelled_, scratch_);
  std::size_t size = spelled_.size() - record - 8;
  writeWord(spelled_.data() + record, key);
  writeWord(spelled_.data() + record + 4, size);
  entries_.push_back(firstBytes(spelled_.data() + record + 8, size) << 32 | kSpelled | record);
}

std::size_t KeyOrder::placeOf(Entry entry) const {
  std::uint64_t where = entry & kWhere;
  if ((where & kSpelled) == 0) return where;
  return readWord(spelled_.data() + (where & ~kSpelled));
}

KeyOrder::KeyText KeyOrder::textOf(Entry entry) const {
  std::uint64_t where = entry & kWhere;
  if ((where & kSpelled) == 0) return {text_.data() + where + 1, kUntilQuote};
  const char* record = spelled_.data() + (where & ~kSpelled);
  return {record + 8, readWord(record + 4)};
}

std::string_view KeyOrder::text(std::size_t i) const {
  KeyText key = textOf(entries_[i]);
  if (key.size != kUntilQuote) return {key.data, key.size};
  const char* end = text_.data() + text_.size();
  const auto* quote = static_cast<const char*>(std::memchr(key.data, '"', static_cast<std::size_t>(end - key.data)));
  return {key.data, static_cast<std::size_t>(quote - key.data)};
}

bool KeyOrder::sameText(Entry a, Entry b) const {
  return a >> 32 == b >> 32 && compareTexts(textOf(a), textOf(b)) == 0;
}

bool KeyOrder::before(Entry a, Entry b) const {
  if (a >> 32 != b >> 32) return a >> 32 < b >> 32;
  int order = compareTexts(textOf(a), textOf(b));
  if (order != 0) return order < 0;
  return placeOf(a) < placeOf(b);  // the same text: in the order of the text
}

void KeyOrder::sort() {
  radixSort(entries_.data(), entries_.data() + entries_.size(), 56);
  // Of keys with the same text, the last (the later in the text) counts.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i + 1 < entries_.size() && sameText(entries_[i], entries_[i + 1])) continue;
    entries_[kept++] = entries_[i];
  }
  entries_.resize(kept);
}

// An in-place radix sort on the first four bytes of the keys, then a merge
// sort of each run that those leave alike. The merge sort alone would need
// room for half the list beside it, more than 2 bytes held per answer byte in
// the answer-members rows of bench/run, and would read each key's text from
// the answer some twenty times.
void KeyOrder::radixSort(Entry* first, Entry* last, unsigned shift) const {
  constexpr std::ptrdiff_t kSmall = 64;
  if (last - first < 2) return;
  if (last - first <= kSmall || shift < 32) {
    std::stable_sort(first, last, [this](Entry a, Entry b) { return before(a, b); });
    return;
  }
  std::size_t count[256] = {};
  for (const Entry* it = first; it != last; ++it) ++count[(*it >> shift) & 0xFF];
  Entry* begin[256];
  Entry* end[256];
  Entry* at = first;
  for (int b = 0; b < 256; ++b) {
    begin[b] = at;
    at += count[b];
    end[b] = at;
  }
  // Each entry is swapped straight into the next free place of its bucket.
  for (int b = 0; b < 256; ++b) {
    while (begin[b] != end[b]) {
      Entry entry = *begin[b];
      auto home = static_cast<int>((entry >> shift) & 0xFF);
      while (home != b) {
        std::swap(entry, *begin[home]++);
        home = static_cast<int>((entry >> shift) & 0xFF);
      }
      *begin[b]++ = entry;
    }
  }
  Entry* from = first;
  for (int b = 0; b < 256; ++b) {
    Entry* to = from + count[b];
    radixSort(from, to, shift - 8);
    from = to;
  }
}

}  // namespace ulvenark
