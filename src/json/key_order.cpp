#include "json/key_order.h"

#include <algorithm>
#include <cstring>

#include "json/strings.h"
#include "util/utf8.h"

namespace ulvenark {

namespace {

constexpr std::uint32_t kMended = std::uint32_t{1} << 31;
// An object whose members take at least this many bytes each on average
// affords a whole Entry per key; a denser one keeps only where each key is,
// so that the list stays under a byte per byte of the object.
constexpr std::size_t kWideMemberBytes = 9;

// The bytes of a key that is its own text, read where it stands, up to its
// closing quote (its bytes hold no quote of their own then).
struct PlainBytes {
  const char* at;
  int next() {
    if (*at == '"') return -1;
    return static_cast<unsigned char>(*at++);
  }
};

// How many bytes at the start of two raw keys stand for the same text,
// whatever follows: whole equal pieces (a byte, an escape, a UTF-8 sequence
// or a byte that is not UTF-8 in both), up to the first that differs or that
// could pair with what follows (an escaped surrogate). Long keys that share a
// long start are then read through from where they part only.
std::size_t sameStart(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) {
    auto c = static_cast<unsigned char>(a[i]);
    std::size_t size = 1;
    if (c == '\\') {
      if (i + 1 == n) break;
      size = a[i + 1] == 'u' ? 6 : 2;
      if (size == 6 && i + 2 < n && (a[i + 2] | 0x20) == 'd') break;  // a surrogate
    } else if (c >= 0x80) {
      size = firstCodePoint(a.substr(i)).size;
      if (firstCodePoint(b.substr(i)).size != size) break;
    }
    if (i + size > n || a.substr(i, size) != b.substr(i, size)) break;
    i += size;
  }
  return i;
}

// Up to the first four bytes of a key, big-endian, zero past its end.
template <class Bytes>
std::uint32_t firstBytes(Bytes bytes) {
  std::uint32_t first = 0;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    int byte = ended ? -1 : bytes.next();
    ended = byte < 0;
    first = first << 8 | static_cast<std::uint32_t>(ended ? 0 : byte);
  }
  return first;
}

// An in-place radix sort on the first four bytes of the keys (`digit` gives
// byte `depth` of a key, 0 past its end), then `finish`, a comparison sort,
// of each run that those leave alike. The comparison sort alone would read
// each key's text from the answer some twenty times; a merge sort would need
// room for half the list beside it.
template <class Item, class Digit, class Finish>
void radixSort(Item* first, Item* last, unsigned depth, const Digit& digit, const Finish& finish) {
  constexpr std::ptrdiff_t kSmall = 64;
  constexpr std::ptrdiff_t kAhead = 16;
  if (last - first < 2) return;
  if (last - first <= kSmall || depth == 4) {
    finish(first, last);
    return;
  }
  std::size_t count[256] = {};
  for (const Item* it = first; it != last; ++it) {
    if (last - it > kAhead) digit.prefetch(it[kAhead]);
    ++count[digit(*it, depth)];
  }
  Item* begin[256];
  Item* end[256];
  Item* at = first;
  for (int b = 0; b < 256; ++b) {
    begin[b] = at;
    at += count[b];
    end[b] = at;
  }
  // Each item is swapped straight into the next free place of its bucket.
  for (unsigned b = 0; b < 256; ++b) {
    while (begin[b] != end[b]) {
      Item item = *begin[b];
      unsigned home = digit(item, depth);
      while (home != b) {
        // Each bucket is filled from its start on: fetching its next places
        // ahead hides the wait for memory, which a large list would
        // otherwise pay at every swap.
        __builtin_prefetch(begin[home] + kAhead, 1);
        std::swap(item, *begin[home]++);
        home = digit(item, depth);
      }
      *begin[b]++ = item;
    }
  }
  Item* from = first;
  for (int b = 0; b < 256; ++b) {
    Item* to = from + count[b];
    radixSort(from, to, depth + 1, digit, finish);
    from = to;
  }
}

}  // namespace

KeyOrder::KeyOrder(std::string_view text, std::size_t count, std::size_t bytes)
    : text_(text), wide_(count * kWideMemberBytes <= bytes) {
  if (wide_) {
    entries_.reserve(count);
  } else {
    places_.reserve(count);
  }
}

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
  auto where = static_cast<Where>(key);
  if (text_[i] != '"') where |= kMended;
  if (!wide_) {
    places_.push_back(where);
    return;
  }
  std::uint32_t first = where & kMended ? firstBytes(MendedReader(text_.substr(key + 1, endOfString(text_, key) - key - 2)))
                                        : firstBytes(PlainBytes{text_.data() + key + 1});
  entries_.push_back({first, where});
}

std::size_t KeyOrder::placeOf(Where where) const { return where & ~kMended; }

int KeyOrder::compare(Where a, Where b) const {
  if (((a | b) & kMended) == 0) {
    return compareBytes(PlainBytes{text_.data() + placeOf(a) + 1}, PlainBytes{text_.data() + placeOf(b) + 1});
  }
  auto raw = [this](Where where) {
    std::size_t key = placeOf(where);
    return text_.substr(key + 1, endOfString(text_, key) - key - 2);
  };
  std::string_view rawA = raw(a);
  std::string_view rawB = raw(b);
  std::size_t same = sameStart(rawA, rawB);
  return compareBytes(MendedReader(rawA.substr(same)), MendedReader(rawB.substr(same)));
}

bool KeyOrder::before(Where a, Where b) const {
  int order = compare(a, b);
  if (order != 0) return order < 0;
  return placeOf(a) < placeOf(b);  // the same text: in the order of the text
}

unsigned KeyOrder::byteAt(Where where, unsigned depth) const {
  std::size_t key = placeOf(where);
  if (where & kMended) {
    MendedReader bytes(text_.substr(key + 1, endOfString(text_, key) - key - 2));
    int byte = 0;
    for (unsigned i = 0; i <= depth && byte >= 0; ++i) byte = bytes.next();
    return byte < 0 ? 0 : static_cast<unsigned>(byte);
  }
  PlainBytes bytes{text_.data() + key + 1};
  int byte = 0;
  for (unsigned i = 0; i <= depth && byte >= 0; ++i) byte = bytes.next();
  return byte < 0 ? 0 : static_cast<unsigned>(byte);
}

std::string_view KeyOrder::text(std::size_t i) const {
  std::size_t key = placeOf(whereAt(i));
  std::string_view raw = text_.substr(key + 1, endOfString(text_, key) - key - 2);
  if ((whereAt(i) & kMended) == 0) return raw;
  spelled_.clear();
  MendedReader bytes(raw);
  for (int byte = 0; (byte = bytes.next()) >= 0;) spelled_ += static_cast<char>(byte);
  return spelled_;
}

void KeyOrder::sort() {
  // Of keys with the same text, the last (the later in the text) counts.
  auto keepLast = [](auto& list, auto same) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i + 1 < list.size() && same(list[i], list[i + 1])) continue;
      list[kept++] = list[i];
    }
    list.resize(kept);
  };
  if (wide_) {
    struct {
      unsigned operator()(Entry entry, unsigned depth) const { return (entry.first >> (24 - 8 * depth)) & 0xFF; }
      void prefetch(Entry) const {}
    } firstBytes;
    radixSort(entries_.data(), entries_.data() + entries_.size(), 0, firstBytes, [this](Entry* first, Entry* last) {
      std::sort(first, last, [this](Entry a, Entry b) {
        if (a.first != b.first) return a.first < b.first;
        return before(a.where, b.where);
      });
    });
    // Keys whose first bytes differ are not read.
    keepLast(entries_, [this](Entry a, Entry b) { return a.first == b.first && compare(a.where, b.where) == 0; });
  } else {
    // The first bytes are read from the answer, fetched a few keys ahead.
    struct {
      const KeyOrder& keys;
      unsigned operator()(Where where, unsigned depth) const { return keys.byteAt(where, depth); }
      void prefetch(Where where) const { __builtin_prefetch(keys.text_.data() + keys.placeOf(where)); }
    } firstBytes{*this};
    radixSort(places_.data(), places_.data() + places_.size(), 0, firstBytes, [this](Where* first, Where* last) {
      std::sort(first, last, [this](Where a, Where b) { return before(a, b); });
    });
    keepLast(places_, [this](Where a, Where b) { return compare(a, b) == 0; });
  }
}

}  // namespace ulvenark
