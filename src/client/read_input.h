#pragma once
#include <cerrno>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/file.h"

namespace ulvenark {

// How reading an input ended.
struct ReadEnd {
  enum class Why {
    Input,    // the input ended
    Stopped,  // the caller had read enough
    Failed,   // a read failed
  };
  Why why;
  int error = 0;  // the system's error number, when a read failed
};

// Reads `fd` (standard input, say) through the platform's read into `buffer`
// and hands each piece read to `onPiece`, which gives false once it has read
// enough. A descriptor left non-blocking is waited on as a blocking one would
// be, so it never passes for an input that has ended. Lines are cut from the
// pieces by their reader (a LineSplitter, for whole lines).
template <class OnPiece>
ReadEnd readPieces(int fd, std::span<char> buffer, OnPiece&& onPiece) {
  for (;;) {
    std::ptrdiff_t n = platform::readSome(fd, buffer.data(), buffer.size());
    if (n < 0) return {ReadEnd::Why::Failed, errno};
    if (n == 0) return {ReadEnd::Why::Input};
    if (!onPiece(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      return {ReadEnd::Why::Stopped};
    }
  }
}

}  // namespace ulvenark
