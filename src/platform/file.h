#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Files and the standard streams through descriptors of the C runtime (0, 1
// and 2 are standard input, output and error). Paths are UTF-8. Every byte
// goes through unchanged: no line-end translation on any system.
namespace ulvenark::platform {

// Opens `path` for reading, not inherited by programs started later. With
// `noWait`, opening a named pipe that has no writer yet does not wait for
// one. Gives -1 with errno set when it cannot.
int openForReading(const std::string& path, bool noWait = false);

void closeFile(int fd);

// Reads at most `size` bytes, retrying when a signal interrupts. A
// non-blocking descriptor that has nothing to read yet is waited for, as a
// blocking one would be. Gives the count read, 0 at the end, or -1 with errno
// set.
std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size);

// Writes at most `size` bytes, retrying when a signal interrupts. A
// non-blocking descriptor that takes nothing now (a full pipe) is waited for,
// as a blocking one would be. Gives the count written, or -1 with errno set.
std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size);

// Writes all of `bytes`, retrying short writes; false when a write fails or
// writes nothing.
bool writeAll(int fd, std::string_view bytes);

struct FileStatus {
  bool regular = false;  // a regular file, not a folder, device or pipe
  std::uint64_t size = 0;
};

// The status of an open file; nothing when it cannot be read (errno set).
std::optional<FileStatus> fileStatus(int fd);

// Moves the reading position to `offset` bytes from the start; false when it
// cannot.
bool seekTo(int fd, std::uint64_t offset);

// Fills `bytes` from the system's secure random source; false with errno set
// when it cannot.
bool secureRandom(unsigned char* bytes, std::size_t size);

}  // namespace ulvenark::platform
