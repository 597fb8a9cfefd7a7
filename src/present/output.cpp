#include "present/output.h"

#include <cerrno>
#include <unistd.h>

namespace ulvenark {

void FdWriter::write(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    // Failed writes are ignored: a closed pipe must not change what the program does.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace ulvenark
