#pragma once
#include <string>
#include <vector>

namespace ulvenark {

struct IndicatorList {
  std::vector<std::string> indicators;
  // When the input ended early, at an over-long line or a read error: the
  // line that says so, without its line feed; empty otherwise.
  std::string cutShort;
};

// Reads a list of indicators, one a line, from a file descriptor (standard
// input, named "-", in the program). Lines are trimmed of white space; empty
// lines and lines starting with "#" are skipped. The list ends at the end of
// the input, at a read error, at a line longer than 65,536 bytes counting its
// line end, or at the line after the 2,000th indicator; nothing after that
// point is read. The first two are told in `cutShort` while the list has room
// for more, since they leave indicators unread that would have been looked up.
IndicatorList readList(int fd);

}  // namespace ulvenark
