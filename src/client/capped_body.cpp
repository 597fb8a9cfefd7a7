#include "client/capped_body.h"

#include <algorithm>

#include "util/capped_append.h"

namespace ulvenark {

void CappedBody::expect(std::optional<std::uint64_t> length) {
  declared_ = length;
  if (length) bytes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, kMaxBodyBytes)));
}

bool CappedBody::append(std::string_view chunk) {
  appendCapped(bytes_, chunk.substr(0, kMaxBodyBytes - bytes_.size()), kMaxBodyBytes);
  return bytes_.size() < kMaxBodyBytes;
}

}  // namespace ulvenark
