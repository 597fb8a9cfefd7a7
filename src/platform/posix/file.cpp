#include "platform/file.h"

#include <fcntl.h>
#include <poll.h>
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

namespace {

// Waits until `fd` takes more bytes (or has failed, which the next write
// tells); false when even waiting fails.
bool waitUntilWritable(int fd) {
  pollfd writable = {fd, POLLOUT, 0};
  int n;
  do {
    n = ::poll(&writable, 1, -1);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

}  // namespace

std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::write(fd, data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // A descriptor left non-blocking by whoever started us: a full pipe means
    // a slow reader, not a failure.
    bool wouldBlock = errno == EAGAIN || errno == EWOULDBLOCK;
    if (!wouldBlock || !waitUntilWritable(fd)) return -1;
  }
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
