#include "present/output.h"

#include "platform/file.h"

namespace ulvenark {

void FdWriter::write(std::string_view text) {
  while (!text.empty()) {
    std::ptrdiff_t written = platform::writeSome(fd_, text.data(), text.size());
    // Failed writes are ignored: a closed pipe must not change what the program does.
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace ulvenark
