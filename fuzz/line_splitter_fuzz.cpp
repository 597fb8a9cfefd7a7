// The line reader of event streams and of the bridge's input: however the
// bytes are cut into pieces, the lines that come out are those of the whole
// text, each with its line feed, the last one without when the text ends
// without one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/line_splitter.h"
#include "checks.h"

namespace {

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ulvenark;
  FuzzedDataProvider input(data, size);
  std::string whole;
  std::vector<std::string> lines;
  auto take = [&lines](std::string_view line) { lines.emplace_back(line); };
  LineSplitter splitter;
  while (input.remaining_bytes() > 0) {
    std::string piece = input.ConsumeRandomLengthString();  // empty pieces too
    whole += piece;
    splitter.feed(piece, take);
  }
  splitter.finish(take);
  fuzz::require(lines == linesOf(whole), "the lines of the pieces are the lines of the whole");
  return 0;
}
