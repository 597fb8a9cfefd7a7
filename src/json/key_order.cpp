#include "json/key_order.h"

#include <algorithm>

#include "json/strings.h"

namespace ulvenark {

namespace {

constexpr std::uint64_t kDropped = UINT64_MAX;
constexpr std::size_t kChunkBytes = 3;

// Bytes 3 * depth to 3 * depth + 2 of a key's unescaped text, big-endian, then
// how many of them the key has (0 to 3): equal bytes order by that count, so a
// key that ends comes before any key it is the start of.
std::uint32_t chunkOf(std::string_view text, std::size_t key, std::size_t depth) {
  std::size_t from = kChunkBytes * depth;
  std::uint32_t chunk = 0;
  std::uint32_t count = 0;
  // Most keys hold no escape: their bytes are read as they stand.
  const char* raw = text.data() + key + 1;
  std::size_t i = 0;
  while (i < from + kChunkBytes && raw[i] != '"' && raw[i] != '\\') ++i;
  if (raw[i] != '\\') {
    for (; count < kChunkBytes && from + count < i; ++count) {
      chunk |= static_cast<std::uint32_t>(static_cast<unsigned char>(raw[from + count])) << (24 - 8 * count);
    }
    return chunk | count;
  }
  Unescaper in(text.substr(key + 1, endOfString(text, key) - key - 2));
  for (std::size_t i = 0; i < from && in.next() >= 0; ++i) {
  }
  for (int byte; count < kChunkBytes && (byte = in.next()) >= 0; ++count) {
    chunk |= static_cast<std::uint32_t>(byte) << (24 - 8 * count);
  }
  return chunk | count;
}

std::uint64_t entry(std::uint32_t chunk, std::size_t key) {
  return (static_cast<std::uint64_t>(chunk) << 32) | static_cast<std::uint32_t>(key);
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
    while (j < end && keys[j] >> 32 == keys[i] >> 32) ++j;
    if (j - i > 1) {
      if ((keys[i] >> 32 & 0xFF) == kChunkBytes) {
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
    ordered = compareStringsAt(text, keyOffset(keys[i - 1]), keyOffset(keys[i])) < 0;
  }
  if (ordered) return;

  // Entries order by their chunk, then by their place in the text.
  for (std::uint64_t& key : keys) key = entry(chunkOf(text, keyOffset(key), 0), keyOffset(key));
  std::sort(keys.begin(), keys.end());
  std::vector<Run> open;
  settle(keys, 0, keys.size(), 0, open);
  while (!open.empty()) {
    Run run = open.back();
    open.pop_back();
    auto first = keys.begin() + static_cast<std::ptrdiff_t>(run.begin);
    auto last = keys.begin() + static_cast<std::ptrdiff_t>(run.end);
    for (auto it = first; it != last; ++it) *it = entry(chunkOf(text, keyOffset(*it), run.depth), keyOffset(*it));
    std::sort(first, last);
    settle(keys, run.begin, run.end, run.depth, open);
  }
  std::erase(keys, kDropped);
}

}  // namespace ulvenark
