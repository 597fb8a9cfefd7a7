#include "checks/indicator_list.h"

#include <string_view>

#include "client/read_input.h"
#include "platform/error_text.h"
#include "util/line_splitter.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kMaxIndicators = 2000;
constexpr std::size_t kMaxLine = 65536;  // bytes, the line feed included

// Gathers the indicators line by line and counts every line, so that an early
// end can say where it happened.
class ListBuilder {
 public:
  // Takes one line, its line end included; false once reading must stop.
  bool addLine(std::string_view line) {
    // With 2,000 held, the next line is read only to be dropped.
    if (full()) return false;
    ++lines_;
    // Trimming also takes off the line end, a CRLF one included.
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
                       platform::systemErrorText(reason);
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
  // A line of 65,536 bytes may still be the last one, without a line feed.
  LineSplitter lines(kMaxLine);
  bool enough = false;
  bool tooLong = false;
  auto takeLine = [&](std::string_view line) {
    if (enough || tooLong) return;
    tooLong = line.size() > kMaxLine;  // 65,536 bytes and a line feed
    if (!tooLong) enough = !list.addLine(line);
  };
  char chunk[16384];
  ReadEnd end = readPieces(fd, chunk, [&](std::string_view piece) {
    if (!lines.feed(piece, takeLine)) tooLong = true;
    return !enough && !tooLong;
  });
  if (enough) return list.take();
  if (tooLong) return list.lineTooLong();
  if (end.why == ReadEnd::Why::Failed) return list.readFailed(end.error);  // the unfinished line is dropped
  lines.finish(takeLine);  // a last line without a line feed counts too
  return list.take();
}

}  // namespace ulvenark
