#include "client/api_key.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/system.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

// The whole file, or the empty text when it cannot be read (missing, refused,
// a folder). C streams rather than iostreams: a failed read must not throw.
std::string readWhole(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) return "";
  std::string contents;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, file.get())) contents.append(buf, n);
  if (std::ferror(file.get())) return "";
  return contents;
}

}  // namespace

std::string keyFile() {
  std::string folder = platform::configFolder();
  if (folder.empty()) return "";
  return (std::filesystem::path(folder) / "ulvenark" / "key").string();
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
