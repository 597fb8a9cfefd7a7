/*
 * Picks the system's certificate roots by giving chooseCaRoots three callbacks that look at the
 * live environment and file system.
 */
#include "platform/ca_roots.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace ulvenark::platform {

namespace {

struct DirClose {
  void operator()(DIR* dir) const { closedir(dir); }
};

// A name such as "5ad8a5d6.0": eight hexadecimal digits, a dot, a number.
bool isHashedName(const char* name) {
  std::size_t length = std::strlen(name);
  // Ten is the shortest match, and checking it first keeps name[8] and name + 9 inside the text.
  if (length < 10 || name[8] != '.') return false;
  return std::strspn(name, "0123456789abcdef") == 8 && std::strspn(name + 9, "0123456789") == length - 9;
}

bool isHashedFolder(const std::string& path) {
  std::unique_ptr<DIR, DirClose> dir(opendir(path.c_str()));
  // A folder that cannot be opened counts as one without hashed names.
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    if (isHashedName(entry->d_name)) return true;
  }
  return false;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file counts too.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

CaRoots systemCaRoots() {
  return chooseCaRoots({.environment = environment,
                        .isRegularFile = isRegularFile,
                        .isHashedFolder = isHashedFolder});
}

}  // namespace ulvenark::platform
