#include "present/output.h"

#include "platform/file.h"

namespace ulvenark {

void FdWriter::write(std::string_view text) {
  // Failed writes are ignored: a closed pipe must not change what the program does.
  platform::writeAll(fd_, text);
}

}  // namespace ulvenark
