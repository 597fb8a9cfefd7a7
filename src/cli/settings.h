#pragma once
#include <string>
#include <string_view>

namespace ulvenark {

// The process-wide settings, fixed before any command runs and passed down.
struct Settings {
  std::string baseAddress;  // requests go to baseAddress + "/api/v1" + path
  bool jsonOut = false;     // --json
  bool quiet = false;       // --quiet, -q
  bool fresh = false;       // --fresh
  bool csv = false;         // --csv
};

// The value of an environment variable without its trailing slashes, or the
// fallback when the variable is unset or empty.
std::string env(const char* name, std::string_view fallback);

// Colour is on when NO_COLOR is unset or empty and standard output is a terminal.
bool colorWanted(bool stdoutIsTerminal);

}  // namespace ulvenark
