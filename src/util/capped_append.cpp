#include "util/capped_append.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ulvenark {

namespace {

constexpr std::size_t kLargeBytes = 1'048'576;
constexpr std::size_t kNoCap = std::numeric_limits<std::size_t>::max();

}  // namespace

void appendCapped(std::string& text, std::string_view bytes, std::size_t most) {
  std::size_t need = text.size() + bytes.size();
  if (need > text.capacity()) {
    // A string's own reserve() may still double past `most`; a fresh one is
    // given exactly what it asks for.
    std::size_t capacity = std::max(need, 2 * text.capacity());
    // Past half the cap, or past a mebibyte when there is a cap, straight to
    // it. A buffer doubled to just under the cap would be copied whole once
    // more for its last few bytes; and each doubled copy, once let go, stays
    // in the allocator's pools, memory the process keeps. A buffer that large
    // is mapped by the system on its own, so the part never filled costs
    // address space, not memory.
    if (capacity > most / 2 || (capacity > kLargeBytes && most != kNoCap)) capacity = most;
    std::string grown;
    grown.reserve(capacity);
    grown.append(text);
    text = std::move(grown);
  }
  text.append(bytes);
}

}  // namespace ulvenark
