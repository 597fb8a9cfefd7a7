/*
 * Feeds text in arbitrary pieces and compares the lines handed to a callback. A line keeps its
 * line feed, and finish() hands over what is left without one.
 */
#include "bridge/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulvenark {
namespace {

TEST(LineSplitterTest, LinesComeOutWholeWhateverThePieces) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;  // the last one from finish() when it lacks "\n"
  } cases[] = {
      {{}, {}},
      {{"a\nb\n"}, {"a\n", "b\n"}},
      {{"ab", "c\nd", "", "e\r\n"}, {"abc\n", "de\r\n"}},
      {{"\n\n"}, {"\n", "\n"}},
      {{"a\n", "tail"}, {"a\n", "tail"}},
      {{"x", "y", "z"}, {"xyz"}},
      {{std::string(3'000'000, 'q'), "\nr"}, {std::string(3'000'000, 'q') + "\n", "r"}},
  };
  for (const Case& c : cases) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    // The pieces "ab", "c\nd", "" and "e\r\n" give "abc\n" and "de\r\n": text waits across calls,
    // and an empty piece changes nothing.
    for (const std::string& piece : c.pieces) splitter.feed(piece, collect);
    splitter.finish(collect);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.pieces).substr(0, 80);
  }
}

}  // namespace
}  // namespace ulvenark
