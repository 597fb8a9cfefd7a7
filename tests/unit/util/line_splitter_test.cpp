/*
 * Checks that LineSplitter turns text arriving in arbitrary pieces into whole lines for a
 * callback, line endings included. feed() hands out the lines that are complete, finish() a last
 * one without "\n", and a line over the limit ends the splitting for good. The last test follows
 * the memory itself, to show that a line gathered from pieces can be taken over without copying.
 */
#include "util/line_splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/unicode_space.h"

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
    for (const std::string& piece : c.pieces) splitter.feed(piece, collect);
    splitter.finish(collect);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.pieces).substr(0, 80);
  }
}

TEST(LineSplitterTest, ALineLongerThanTheLimitEndsTheSplitting) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;  // handed out, finish() included
    bool fed;                        // what the last feed() gave
  } cases[] = {
      {{"abcd\n"}, {"abcd\n"}, true},
      {{"ab", "cd", "\nef"}, {"abcd\n", "ef"}, true},
      {{"abcd"}, {"abcd"}, true},
      {{"ok\nabcde\nnext\n"}, {"ok\n"}, false},
      {{"ab", "cde\n"}, {}, false},
      {{"ab", "cde"}, {}, false},
      {{"abc\r\n"}, {"abc\r\n"}, true},
      {{"abcd\r\n"}, {}, false},  // a carriage return is part of the line
      {{"abcde", "\nnext\n"}, {}, false},
  };
  for (const Case& c : cases) {
    // The limit leaves out "\n" but counts "\r": "abcd\n" passes with 4, "abcd\r\n" fails with 5.
    // Lines completed before the long one are still handed out, the long one not even in part.
    LineSplitter splitter(4);
    std::vector<std::string> lines;
    auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    bool fed = true;
    // Keeps the last result. In the row "abcde", "\nnext\n" the second piece is refused too,
    // although its own lines are short enough.
    for (const std::string& piece : c.pieces) fed = splitter.feed(piece, collect);
    splitter.finish(collect);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.pieces);
    EXPECT_EQ(fed, c.fed) << testing::PrintToString(c.pieces);
  }
}

TEST(LineSplitterTest, ALineGatheredFromPiecesIsTakenWithoutACopy) {
  const std::size_t limit = 3'000'000;
  LineSplitter splitter(limit);
  std::string taken;
  const char* gathered = nullptr;
  auto take = [&](LineSplitter::Line line) {
    // Noted before take(), which gives the bytes away. The text taken begins 6 bytes into the
    // line, yet its address must equal this one, so it has to move to the front of the same
    // buffer.
    gathered = line.bytes().data();
    taken = line.take(trimSpace(line.bytes().substr(6)));
  };
  splitter.feed("data: ", take);
  const std::string piece(1000, 'q');
  // n counts the bytes fed: 6 + 2,999 * 1,000 = 2,999,006, and one more piece would pass the
  // limit.
  for (std::size_t n = 6; n + piece.size() <= limit; n += piece.size()) splitter.feed(piece, take);
  splitter.feed(" \n", take);
  EXPECT_EQ(taken, std::string(2'999'000, 'q'));
  EXPECT_EQ(taken.data(), gathered);
  EXPECT_LE(taken.capacity(), limit + 1);  // grown, but never past the limit

  // A line that lies whole in one piece is copied out of it.
  const std::string whole = "data: x\n";
  splitter.feed(whole, take);
  EXPECT_EQ(taken, "x");
}

}  // namespace
}  // namespace ulvenark
