#include "client/api_key.h"

#include <atomic>
#include <cstdlib>
#include <optional>

#include "platform/file.h"
#include "platform/system.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kMaxKeyFileBytes = 65536;

// Says once a run why the key file is not used: it is asked for by every
// request, and by several at once in the bridge.
void warnOnce(const std::string& path, const std::string& reason) {
  static std::atomic<bool> warned = false;
  if (warned.exchange(true)) return;
  platform::writeAll(2, "warning: " + path + " was not used: " + reason + "\n");
}

// The whole key file, or the empty text when it cannot be read: missing,
// refused, not a regular file (a folder, a named pipe, a device) or larger
// than kMaxKeyFileBytes; or when another user may have put it there, which a
// warning says. Opening does not wait for a pipe's writer, and the checks are
// made on what was opened, so nothing here can wait or read without end.
std::string readKeyFile(const std::string& path) {
  int fd = platform::openForReading(path, /*noWait=*/true);
  if (fd < 0) return "";
  std::string contents;
  std::optional<platform::FileStatus> status = platform::fileStatus(fd);
  bool readable = status && status->regular && status->size <= kMaxKeyFileBytes;
  if (readable) {
    if (std::optional<std::string> reason = platform::foreignFileReason(fd, path)) {
      warnOnce(path, *reason);
      readable = false;
    }
  }
  char buf[4096];
  std::ptrdiff_t n = 0;
  // A file that grows while it is read still ends past the limit.
  while (readable && (n = platform::readSome(fd, buf, sizeof buf)) > 0) {
    contents.append(buf, static_cast<std::size_t>(n));
    readable = contents.size() <= kMaxKeyFileBytes;
  }
  platform::closeFile(fd);
  return readable && n == 0 ? contents : "";
}

// `folder` and `name` joined by the system's separator.
std::string joinPath(std::string folder, std::string_view name) {
  bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == platform::kPathSeparator);
  if (!separated) folder += platform::kPathSeparator;
  return folder.append(name);
}

}  // namespace

std::string keyFolder() {
  std::string folder = platform::configFolder();
  if (folder.empty()) return "";
  return joinPath(std::move(folder), "ulvenark");
}

std::string keyFile() {
  std::string folder = keyFolder();
  if (folder.empty()) return "";
  return joinPath(std::move(folder), "key");
}

std::string key() {
  if (const char* fromEnv = std::getenv("ULVENARK_API_KEY")) {
    std::string_view trimmed = trimSpace(fromEnv);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  std::string path = keyFile();
  if (path.empty()) return "";
  return std::string(trimSpace(readKeyFile(path)));
}

}  // namespace ulvenark
