#include "client/capped_body.h"

#include <algorithm>

namespace ulvenark {

void CappedBody::expect(std::optional<std::uint64_t> length) {
  declared_ = length;
  if (length) bytes_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, kMaxBodyBytes)));
}

bool CappedBody::append(std::string_view chunk) {
  chunk = chunk.substr(0, kMaxBodyBytes - bytes_.size());
  std::size_t needed = bytes_.size() + chunk.size();
  if (needed > bytes_.capacity()) {
    bytes_.reserve(std::min(std::max(needed, 2 * bytes_.capacity()), kMaxBodyBytes));
  }
  bytes_.append(chunk);
  return bytes_.size() < kMaxBodyBytes;
}

}  // namespace ulvenark
