#include "present/output.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace ulvenark {
namespace {

// Keeps every write it is given as one piece, so a test sees how the text
// was cut.
class RecordingWriter final : public Writer {
 public:
  // Stores a copy, since a kept view would dangle once the buffer behind it is reused or gone.
  void write(std::string_view text) override { writes.emplace_back(text); }
  std::vector<std::string> writes;
};

TEST(BufferedWriter, CollectsUpTo4KiBAndKeepsTheOrder) {
  const std::string small(1000, 'a');
  const std::string rest(96, 'b');  // 4 * 1000 + 96 = 4096
  const std::string big(5000, 'c');
  struct Case {
    const char* name;
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {"nothing written", {}, {}},
      {"short writes become one", {"ab\n", "cd\n"}, {"ab\ncd\n"}},
      {"exactly 4 KiB is one block",
       {small, small, small, small, rest},
       {small + small + small + small + rest}},
      {"one byte more starts a new block",
       {small, small, small, small, rest, "x"},
       {small + small + small + small + rest, "x"}},
      {"a big write goes straight through after what came before",
       {"ab", big, "cd"},
       {"ab", big, "cd"}},
      {"a write of exactly 4 KiB is not held", {std::string(4096, 'd')}, {std::string(4096, 'd')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWriter target;
    {
      BufferedWriter buffered(target);
      for (const std::string& text : c.in) buffered.write(text);
      buffered.flush();
    }
    EXPECT_EQ(target.writes, c.out);
  }
}

TEST(BufferedWriter, FlushPassesOnWhatWasCollectedOnce) {
  RecordingWriter target;
  BufferedWriter buffered(target);
  buffered.write("row 1\n");
  EXPECT_TRUE(target.writes.empty());
  buffered.flush();
  // Nothing is left to pass on, and an empty write would show up as an extra piece.
  buffered.flush();
  buffered.write("row 2\n");
  buffered.flush();
  EXPECT_EQ(target.writes, (std::vector<std::string>{"row 1\n", "row 2\n"}));
}

// A target that runs out of memory: flush() says so, and a writer that goes
// with text still held (on the way out of that very failure) writes nothing.
TEST(BufferedWriter, FailingTargetThrowsFromFlushNeverFromTheDestructor) {
  class OutOfMemory final : public Writer {
   public:
    void write(std::string_view) override {
      ++calls;
      throw std::bad_alloc();
    }
    int calls = 0;
  } target;
  {
    BufferedWriter buffered(target);
    buffered.write("row 1\n");
    EXPECT_THROW(buffered.flush(), std::bad_alloc);
  }
  {
    BufferedWriter buffered(target);
    buffered.write("row 2\n");
  }
  EXPECT_EQ(target.calls, 1);
}

}  // namespace
}  // namespace ulvenark
