#pragma once
#include <string>
#include <utility>

namespace ulvenark {

// Thrown by die(); caught once, in run() (cli/app.cpp), which writes the
// message and a line feed to standard error and gives exit status 2 for main
// to return, so that every destructor on the way runs.
struct FatalError {
  std::string message;
};

// Gives up on the run with a message for the user (exit status 2).
[[noreturn]] inline void die(std::string message) { throw FatalError{std::move(message)}; }

}  // namespace ulvenark
