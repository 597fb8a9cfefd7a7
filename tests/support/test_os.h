#pragma once
// What the tests need of the system beyond the program's own platform unit:
// pipes, temporary folders and environment variables, on POSIX and Windows.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ulvenark::test {

// The variable that names the configuration folder.
#if defined(_WIN32)
inline constexpr const char* kConfigVariable = "APPDATA";
#else
inline constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
#endif

// What the system says when a folder is read as a file.
inline std::string folderReadError() {
#if defined(_WIN32)
  return std::strerror(EINVAL);
#else
  return std::strerror(EISDIR);
#endif
}

// A pipe whose bytes pass unchanged: fds[0] reads, fds[1] writes.
inline bool makePipe(int fds[2]) {
#if defined(_WIN32)
  return _pipe(fds, 65536, _O_BINARY) == 0;
#else
  return pipe(fds) == 0;
#endif
}

inline void setEnv(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

inline void unsetEnv(const char* name) {
#if defined(_WIN32)
  _putenv_s(name, "");  // an empty value removes the variable
#else
  unsetenv(name);
#endif
}

// A new, empty folder under the system's temporary folder.
inline std::string makeTempFolder(std::string_view prefix) {
  std::random_device random;
  for (;;) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   (std::string(prefix) + std::to_string(random()));
    if (std::filesystem::create_directory(folder)) return folder.string();
  }
}

}  // namespace ulvenark::test
