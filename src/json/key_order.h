#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ulvenark {

// The offsets of the opening quotes of an object's keys, in ascending byte
// order of the keys' unescaped text, each key once: where a key repeats, the
// later member counts. 64 bits each, so that sorting needs no second list.
using KeyList = std::vector<std::uint64_t>;

// Puts `keys`, offsets of the keys of one object in checked `text` in the
// order of the text, into key order and drops the earlier of repeated keys.
// Keys are compared a few bytes at a time, in a key each chunk read once, so
// that sorting millions of them reads the text a few times instead of once per
// comparison.
void putInKeyOrder(std::string_view text, KeyList& keys);

// The same order by comparing whole keys: for objects too large for the
// chunked sort's entries.
void putInKeyOrderByComparison(std::string_view text, KeyList& keys);

}  // namespace ulvenark
