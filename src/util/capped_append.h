#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ulvenark {

// Appends `bytes` to `text`, growing its buffer by doubling as a string does,
// but never to more than `most` bytes: a buffer filled up to a limit keeps no
// slack past it. A large one goes straight to `most` (see why in the code);
// without a cap (`most` the largest size_t) it just doubles. The caller sees
// that text.size() + bytes.size() <= most.
void appendCapped(std::string& text, std::string_view bytes, std::size_t most);

}  // namespace ulvenark
