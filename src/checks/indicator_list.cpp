#include "checks/indicator_list.h"

#include <string_view>

#include "platform/file.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {
constexpr std::size_t kMaxIndicators = 2000;
constexpr std::size_t kMaxLine = 65536;  // bytes, the line feed included
}  // namespace

std::vector<std::string> readList(int fd) {
  std::vector<std::string> list;
  // Takes one line without its line feed; false once reading must stop.
  auto addLine = [&list](std::string_view line) {
    // With 2,000 held, the next line is read only to be dropped.
    if (list.size() == kMaxIndicators) return false;
    // Trimming also takes off the carriage return of a CRLF line end.
    std::string_view indicator = trimSpace(line);
    if (!indicator.empty() && indicator.front() != '#') list.emplace_back(indicator);
    return true;
  };

  std::string line;  // the line read so far
  char chunk[16384];
  while (true) {
    std::ptrdiff_t n = platform::readSome(fd, chunk, sizeof chunk);
    if (n < 0) return list;  // the unfinished line is dropped
    if (n == 0) break;
    std::string_view rest(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      if (line.size() + end + 1 > kMaxLine) return list;
      line.append(rest.substr(0, end));
      if (!addLine(line)) return list;
      line.clear();
    }
    if (line.size() + rest.size() > kMaxLine) return list;
    line.append(rest);
  }
  // A last line without a line feed counts too.
  if (!line.empty()) addLine(line);
  return list;
}

}  // namespace ulvenark
