#include "json/key_order.h"

#include <algorithm>

#include "json/strings.h"

namespace ulvenark {

namespace {

// While sorting, an entry holds from its top: the next four bytes of the key
// (big-endian, zero past the key's end), how many of them the key has (0 to
// 4), and the key's offset from the object's first key. Equal bytes order by
// that count, so a key that ends comes before any key it is the start of;
// equal chunks order by place in the text.
constexpr std::size_t kChunkBytes = 4;
constexpr unsigned kOffsetBits = 29;
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
constexpr std::uint64_t kDropped = UINT64_MAX;

std::uint64_t chunkOf(std::string_view text, std::size_t key, std::size_t depth) {
  std::size_t from = kChunkBytes * depth;
  std::uint64_t chunk = 0;
  std::uint64_t count = 0;
  // Most keys hold no escape: their bytes are read as they stand.
  const char* raw = text.data() + key + 1;
  std::size_t i = 0;
  while (i < from + kChunkBytes && raw[i] != '"' && raw[i] != '\\') ++i;
  if (raw[i] != '\\') {
    for (; count < kChunkBytes && from + count < i; ++count) {
      chunk |= std::uint64_t{static_cast<unsigned char>(raw[from + count])} << (56 - 8 * count);
    }
    return chunk | count << kOffsetBits;
  }
  Unescaper in(text.substr(key + 1, endOfString(text, key) - key - 2));
  for (std::size_t i = 0; i < from && in.next() >= 0; ++i) {
  }
  for (int byte; count < kChunkBytes && (byte = in.next()) >= 0; ++count) {
    chunk |= static_cast<std::uint64_t>(byte) << (56 - 8 * count);
  }
  return chunk | count << kOffsetBits;
}

std::uint64_t chunkBits(std::uint64_t entry) { return entry >> kOffsetBits; }
std::size_t countOf(std::uint64_t entry) { return (entry >> kOffsetBits) & 7; }

// Sorts [first, last) by an in-place radix sort on the byte at `shift` and
// those below it: for millions of entries a few passes over the list, where a
// comparison sort would take twenty; small buckets are finished by std::sort.
void radixSort(std::uint64_t* first, std::uint64_t* last, unsigned shift) {
  constexpr std::ptrdiff_t kSmall = 64;
  if (last - first <= kSmall) {
    std::sort(first, last);
    return;
  }
  std::size_t count[256] = {};
  for (const std::uint64_t* it = first; it != last; ++it) ++count[(*it >> shift) & 0xFF];
  std::uint64_t* begin[256];
  std::uint64_t* end[256];
  std::uint64_t* at = first;
  for (int b = 0; b < 256; ++b) {
    begin[b] = at;
    at += count[b];
    end[b] = at;
  }
  // Each entry is swapped straight into the next free place of its bucket.
  for (int b = 0; b < 256; ++b) {
    while (begin[b] != end[b]) {
      std::uint64_t entry = *begin[b];
      int home = static_cast<int>((entry >> shift) & 0xFF);
      while (home != b) {
        std::swap(entry, *begin[home]++);
        home = static_cast<int>((entry >> shift) & 0xFF);
      }
      *begin[b]++ = entry;
    }
  }
  if (shift == 0) return;
  std::uint64_t* from = first;
  for (int b = 0; b < 256; ++b) {
    std::uint64_t* to = from + count[b];
    if (count[b] > 1) radixSort(from, to, shift - 8);
    from = to;
  }
}

struct Run {
  std::size_t begin, end, depth;
};

// Runs of keys in [begin, end) whose chunks at `depth` are equal: one that
// may go on is left to be ordered by the next chunk; one whose keys have all
// ended holds the same key repeated, of which the last in the text counts.
void settle(KeyList& keys, std::size_t begin, std::size_t end, std::size_t depth, std::vector<Run>& open) {
  for (std::size_t i = begin; i < end;) {
    std::size_t j = i + 1;
    while (j < end && chunkBits(keys[j]) == chunkBits(keys[i])) ++j;
    if (j - i > 1) {
      if (countOf(keys[i]) == kChunkBytes) {
        open.push_back({i, j, depth + 1});
      } else {
        std::fill(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(j - 1), kDropped);
      }
    }
    i = j;
  }
}

}  // namespace

void putInKeyOrder(std::string_view text, KeyList& keys) {
  // Answers often come with their keys in order already.
  bool ordered = true;
  for (std::size_t i = 1; i < keys.size() && ordered; ++i) {
    ordered = compareStringsAt(text, keys[i - 1], keys[i]) < 0;
  }
  if (ordered) return;
  std::size_t base = keys.front();
  if (keys.back() - base > kOffsetMask) return putInKeyOrderByComparison(text, keys);

  auto chunked = [&](std::uint64_t& entry, std::size_t depth) {
    std::size_t key = base + (entry & kOffsetMask);
    entry = chunkOf(text, key, depth) | (entry & kOffsetMask);
  };
  for (std::uint64_t& key : keys) key -= base;
  for (std::uint64_t& key : keys) chunked(key, 0);
  radixSort(keys.data(), keys.data() + keys.size(), 56);
  std::vector<Run> open;
  settle(keys, 0, keys.size(), 0, open);
  while (!open.empty()) {
    Run run = open.back();
    open.pop_back();
    auto first = keys.begin() + static_cast<std::ptrdiff_t>(run.begin);
    auto last = keys.begin() + static_cast<std::ptrdiff_t>(run.end);
    for (auto it = first; it != last; ++it) chunked(*it, run.depth);
    radixSort(&*first, &*first + (last - first), 56);
    settle(keys, run.begin, run.end, run.depth, open);
  }
  std::erase(keys, kDropped);
  for (std::uint64_t& key : keys) key = base + (key & kOffsetMask);
}

void putInKeyOrderByComparison(std::string_view text, KeyList& keys) {
  // Equal keys stay in the order of the text, so the last of each counts.
  std::stable_sort(keys.begin(), keys.end(),
                   [text](std::uint64_t a, std::uint64_t b) { return compareStringsAt(text, a, b) < 0; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i + 1 < keys.size() && compareStringsAt(text, keys[i], keys[i + 1]) == 0) continue;
    keys[kept++] = keys[i];
  }
  keys.resize(kept);
}

}  // namespace ulvenark
