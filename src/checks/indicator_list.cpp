#include "checks/indicator_list.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/file.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kMaxIndicators = 2000;
constexpr std::size_t kMaxLine = 65536;  // bytes, the line feed included

// Gathers the indicators line by line and counts every line, so that an early
// end can say where it happened.
class ListBuilder {
 public:
  // Takes one line without its line feed; false once reading must stop.
  bool addLine(std::string_view line) {
    // With 2,000 held, the next line is read only to be dropped.
    if (full()) return false;
    ++lines_;
    // Trimming also takes off the carriage return of a CRLF line end.
    std::string_view indicator = trimSpace(line);
    if (!indicator.empty() && indicator.front() != '#') list_.indicators.emplace_back(indicator);
    return true;
  }

  IndicatorList lineTooLong() {
    if (!full()) {
      list_.cutShort = "-: line " + std::to_string(lines_ + 1) +
                       " is longer than 65,536 bytes; the rest of the list was not read";
    }
    return take();
  }

  IndicatorList readFailed(int reason) {
    if (!full()) {
      list_.cutShort = "-: reading the list stopped after line " + std::to_string(lines_) + ": " +
                       std::strerror(reason);
    }
    return take();
  }

  IndicatorList take() { return std::move(list_); }

 private:
  // Past this point nothing more would be looked up, so an early end loses nothing.
  bool full() const { return list_.indicators.size() == kMaxIndicators; }

  IndicatorList list_;
  std::size_t lines_ = 0;  // lines read whole, blank and comment lines included
};

}  // namespace

IndicatorList readList(int fd) {
  ListBuilder list;
  std::string line;  // the line read so far
  char chunk[16384];
  while (true) {
    std::ptrdiff_t n = platform::readSome(fd, chunk, sizeof chunk);
    if (n < 0) return list.readFailed(errno);  // the unfinished line is dropped
    if (n == 0) break;
    std::string_view rest(chunk, static_cast<std::size_t>(n));
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(end + 1)) {
      if (line.size() + end + 1 > kMaxLine) return list.lineTooLong();
      line.append(rest.substr(0, end));
      if (!list.addLine(line)) return list.take();
      line.clear();
    }
    if (line.size() + rest.size() > kMaxLine) return list.lineTooLong();
    line.append(rest);
  }
  // A last line without a line feed counts too.
  if (!line.empty()) list.addLine(line);
  return list.take();
}

}  // namespace ulvenark
