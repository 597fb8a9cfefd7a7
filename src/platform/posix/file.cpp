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

namespace {

// Waits until `fd` is ready for `events` (or has failed, which the next read
// or write tells); false when even waiting fails.
bool waitUntilReady(int fd, short events) {
  pollfd ready = {fd, events, 0};
  int n;
  do {
    n = ::poll(&ready, 1, -1);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

// A descriptor left non-blocking by whoever started us: nothing to read yet,
// or a full pipe, means a slow peer, not a failure.
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (!wouldBlock() || !waitUntilReady(fd, POLLIN)) return -1;
  }
}

std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::write(fd, data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (!wouldBlock() || !waitUntilReady(fd, POLLOUT)) return -1;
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
