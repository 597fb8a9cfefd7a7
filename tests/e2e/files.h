#pragma once
// Reading back what the program left in a file.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

namespace ulvenark::e2e {

// The file's bytes, or the empty text when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// The file's permission bits, or 0 when it is not there.
inline unsigned modeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace ulvenark::e2e
