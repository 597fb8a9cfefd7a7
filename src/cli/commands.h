#pragma once
#include <span>
#include <string>
#include <string_view>

#include "cli/context.h"

namespace ulvenark {

// One row of the command table. `run` gets the arguments after the command
// word and gives the exit status.
struct Command {
  std::string_view word;
  bool needsArguments;
  std::string_view argumentName;  // for the usage message
  int (*run)(Context& ctx, std::span<const std::string> args);
};

// The row for a command word (compared byte for byte), or null.
const Command* findCommand(std::string_view word);

}  // namespace ulvenark
