#pragma once
#include <string>
#include <vector>

namespace ulvenark {

// Reads a list of indicators, one a line, from a file descriptor (standard
// input in the program). Lines are trimmed of white space; empty lines and
// lines starting with "#" are skipped. The list ends quietly at the end of the
// input, at a read error, at a line longer than 65,536 bytes counting its line
// end, or at the line after the 2,000th indicator; nothing after that point is
// read.
std::vector<std::string> readList(int fd);

}  // namespace ulvenark
