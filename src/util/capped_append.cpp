#include "util/capped_append.h"

#include <algorithm>
#include <utility>

namespace ulvenark {

void appendCapped(std::string& text, std::string_view bytes, std::size_t most) {
  std::size_t need = text.size() + bytes.size();
  if (need > text.capacity()) {
    // A string's own reserve() may still double past `most`; a fresh one is
    // given exactly what it asks for.
    std::size_t capacity = std::max(need, 2 * text.capacity());
    // Past half the cap, straight to it: a buffer doubled to just under the
    // cap would be copied whole once more for its last few bytes.
    if (capacity > most / 2) capacity = most;
    std::string grown;
    grown.reserve(capacity);
    grown.append(text);
    text = std::move(grown);
  }
  text.append(bytes);
}

}  // namespace ulvenark
