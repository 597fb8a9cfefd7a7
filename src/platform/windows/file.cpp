#include "platform/file.h"

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/console_text.h"
#include "platform/windows/wide.h"

namespace ulvenark::platform {

int errnoFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

int openForReading(const std::string& path, bool /*noWait: opening never waits here*/) {
  // Folders open too (backup semantics), so that the caller can find that
  // the path is no file, as it does on other systems.
  HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = errnoFor(GetLastError());
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

void closeFile(int fd) { _close(fd); }

namespace {

// Text typed at a console, read as UTF-16 and handed out as UTF-8: read as
// bytes it would come in the console's code page instead.
class ConsoleInput {
 public:
  std::ptrdiff_t read(HANDLE console, char* buffer, std::size_t size) {
    while (taken_ == pending_.size() && !text_.ended()) {
      if (!fill(console)) return -1;
    }
    std::size_t count = std::min(size, pending_.size() - taken_);
    std::memcpy(buffer, pending_.data() + taken_, count);
    taken_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  // Converts what the next read of the console gives; false with errno set
  // when it fails.
  bool fill(HANDLE console) {
    char16_t typed[4096];  // what the system writes as wchar_t, of the same 16 bits
    DWORD count = 0;
    if (!ReadConsoleW(console, reinterpret_cast<wchar_t*>(typed), static_cast<DWORD>(std::size(typed)),
                      &count, nullptr)) {
      errno = errnoFor(GetLastError());
      return false;
    }
    pending_ = text_.next(std::u16string_view(typed, count));
    taken_ = 0;
    return true;
  }

  ConsoleText text_;
  std::string pending_;  // converted, from taken_ on not yet handed out
  std::size_t taken_ = 0;
};

bool isConsoleInput(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
  // Standard input is the one console input a run reads, from one thread.
  static ConsoleInput console;
  if (HANDLE handle = handleOf(fd); isConsoleInput(handle)) return console.read(handle, buffer, size);
  return _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

std::optional<FileStatus> fileStatus(int fd) {
  HANDLE file = handleOf(fd);
  if (file == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return std::nullopt;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) return FileStatus{};  // a console, device or pipe
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) {
    errno = errnoFor(GetLastError());
    return std::nullopt;
  }
  return FileStatus{
      .regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
      .size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

bool seekTo(int fd, std::uint64_t offset) {
  return _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) == static_cast<__int64>(offset);
}

bool secureRandom(unsigned char* bytes, std::size_t size) {
  if (BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) <
      0) {
    errno = EIO;
    return false;
  }
  return true;
}

}  // namespace ulvenark::platform
