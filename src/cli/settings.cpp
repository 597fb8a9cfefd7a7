#include "cli/settings.h"

#include <cstdlib>

namespace ulvenark {

std::string env(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::string(fallback);
  std::string text(value);
  // Emptiness is judged before the slashes go: "/" gives the empty text.
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

bool colorWanted(bool stdoutIsTerminal) {
  const char* noColor = std::getenv("NO_COLOR");
  return (noColor == nullptr || *noColor == '\0') && stdoutIsTerminal;
}

}  // namespace ulvenark
