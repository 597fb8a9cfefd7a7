#include "client/capped_body.h"

#include <algorithm>

#include "platform/memory.h"
#include "util/capped_append.h"

namespace ulvenark {

namespace {

// Room never written costs address space, not memory.
constexpr std::size_t kSpareBytes = 4096;

}  // namespace

void CappedBody::expect(std::optional<std::uint64_t> length) {
  declared_ = length;
  if (!length) return;
  bytes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, kMaxBodyBytes)) + kSpareBytes);
  platform::adviseLargePages(bytes_.data(), bytes_.capacity());
}

bool CappedBody::append(std::string_view chunk) {
  std::size_t room = bytes_.capacity();
  appendCapped(bytes_, chunk.substr(0, kMaxBodyBytes - bytes_.size()), kMaxBodyBytes);
  // Growth moves the bytes to a new buffer, not yet advised.
  if (bytes_.capacity() != room) platform::adviseLargePages(bytes_.data(), bytes_.capacity());
  return bytes_.size() < kMaxBodyBytes;
}

}  // namespace ulvenark
