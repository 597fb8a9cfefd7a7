#pragma once
#include <string>

// Everything that differs between operating systems lives behind this header.
namespace ulvenark::platform {

// The lower-case name of the system the program is built for: "linux",
// "darwin" or "windows".
const char* osName();

// True when the descriptor is a character device; false when its status
// cannot be read.
bool isTerminal(int fd);

// The folder the system names for per-user settings, or the empty text.
std::string configFolder();

}  // namespace ulvenark::platform
