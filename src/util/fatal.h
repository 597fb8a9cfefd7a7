#pragma once
#include <string>
#include <utility>

namespace ulvenark {

// Thrown by die(); caught once, in main, which writes the message and a line
// feed to standard error and ends the process with status 2.
struct FatalError {
  std::string message;
};

// Gives up on the run with a message for the user (exit status 2).
[[noreturn]] inline void die(std::string message) { throw FatalError{std::move(message)}; }

}  // namespace ulvenark
