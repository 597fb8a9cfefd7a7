/*
 * Repeats writeSome on what is left until all bytes are out.
 */
#include "platform/file.h"

namespace ulvenark::platform {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    std::ptrdiff_t n = writeSome(fd, bytes.data(), bytes.size());
    // Zero fails too, since retrying without progress could loop forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace ulvenark::platform
