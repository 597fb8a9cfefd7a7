#include "client/api_key.h"

#include <cstdlib>

#include "platform/file.h"
#include "platform/system.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

// The whole file, or the empty text when it cannot be read (missing, refused,
// a folder).
std::string readWhole(const std::string& path) {
  int fd = platform::openForReading(path);
  if (fd < 0) return "";
  std::string contents;
  char buf[4096];
  std::ptrdiff_t n;
  while ((n = platform::readSome(fd, buf, sizeof buf)) > 0) {
    contents.append(buf, static_cast<std::size_t>(n));
  }
  platform::closeFile(fd);
  return n < 0 ? "" : contents;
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
  return std::string(trimSpace(readWhole(path)));
}

}  // namespace ulvenark
