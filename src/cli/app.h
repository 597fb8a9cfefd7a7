#pragma once
#include <span>
#include <string>

#include "present/output.h"

namespace ulvenark {

// The whole run of one command line (the words after the program name):
// start-up settings, the option scan and the command. Gives the exit status;
// fatal errors end here with their message on standard error and status 2,
// and so does any other exception (running out of memory among them).
int run(std::span<const std::string> words, Output::Streams streams);

}  // namespace ulvenark
