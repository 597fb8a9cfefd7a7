#include "platform/file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ulvenark::platform {

int openForReading(const std::string& path, bool noWait) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0));
}

void closeFile(int fd) { ::close(fd); }

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size) {
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

std::optional<FileStatus> fileStatus(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileStatus{.regular = S_ISREG(st.st_mode), .size = static_cast<std::uint64_t>(st.st_size)};
}

bool seekTo(int fd, std::uint64_t offset) {
  off_t wanted = static_cast<off_t>(offset);
  return ::lseek(fd, wanted, SEEK_SET) == wanted;
}

bool secureRandom(unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    std::size_t part = size < 256 ? size : 256;  // getentropy's limit per call
    if (getentropy(bytes, part) != 0) return false;
    bytes += part;
    size -= part;
  }
  return true;
}

}  // namespace ulvenark::platform
