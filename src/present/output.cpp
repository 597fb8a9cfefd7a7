#include "present/output.h"

#include "platform/file.h"

namespace ulvenark {

void FdWriter::write(std::string_view text) {
  // Failed writes are ignored: a closed pipe must not change what the program does.
  platform::writeAll(fd_, text);
}

void BufferedWriter::write(std::string_view text) {
  if (buffer_.size() + text.size() > kSize) flush();
  if (text.size() >= kSize) {
    target_.write(text);
  } else {
    buffer_ += text;
  }
}

void BufferedWriter::flush() {
  if (!buffer_.empty()) target_.write(buffer_);
  buffer_.clear();
}

}  // namespace ulvenark
