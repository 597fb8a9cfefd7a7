#pragma once
#include <span>
#include <string>
#include <vector>

#include "cli/settings.h"

namespace ulvenark {

// What the command line asks for once every word has been looked at.
struct CommandLine {
  enum class Action { Run, Help, Version, UnknownOption };
  Action action = Action::Run;
  std::string unknownOption;            // the word as typed, for UnknownOption
  std::vector<std::string> positional;  // command word first, then its arguments
};

// Scans the words after the program name from left to right: options may
// stand anywhere, "--" makes every later word positional, and the first of
// --help, --version or an unknown option decides the run. Flag options are
// recorded in `settings` as they are met.
CommandLine scanOptions(std::span<const std::string> words, Settings& settings);

}  // namespace ulvenark
