/*
 * Tells the system's name, fixed at build time, whether a descriptor is a character device, and
 * where per-user settings go, as environment variables have it.
 */
#include "platform/system.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace ulvenark::platform {

const char* osName() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "darwin";
#else
  return "linux";
#endif
}

bool isTerminal(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

namespace {
std::string_view envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string_view() : std::string_view(v);
}
}  // namespace

std::string configFolder() {
#if defined(__APPLE__)
  std::string_view home = envOrEmpty("HOME");
  return home.empty() ? std::string() : std::string(home) + "/Library/Application Support";
#else
  std::string_view xdg = envOrEmpty("XDG_CONFIG_HOME");
  // front() needs a non-empty view, hence the order. A relative value is passed over: "conf" with
  // HOME "/home/u" gives "/home/u/.config".
  if (!xdg.empty() && xdg.front() == '/') return std::string(xdg);
  std::string_view home = envOrEmpty("HOME");
  return home.empty() ? std::string() : std::string(home) + "/.config";
#endif
}

}  // namespace ulvenark::platform
