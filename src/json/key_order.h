#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ulvenark {

// The keys of one object in ascending byte order of their unescaped text, each
// once: where a key repeats, the later member counts. Each entry holds the
// offset of a key's opening quote in its low 32 bits (keyOffset).
using KeyList = std::vector<std::uint64_t>;

inline std::size_t keyOffset(std::uint64_t entry) { return static_cast<std::uint32_t>(entry); }

// Puts `keys`, offsets of the keys of one object in checked `text` in the
// order of the text, into key order and drops the earlier of repeated keys.
// Keys are compared a few bytes at a time, in a key each chunk read once, so
// that sorting millions of them reads the text a few times instead of once per
// comparison.
void putInKeyOrder(std::string_view text, KeyList& keys);

}  // namespace ulvenark
