#include "checks/indicator_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "test_os.h"

namespace ulvenark {
namespace {

using List = std::vector<std::string>;

struct Fed {
  List list;
  std::string cutShort;
  bool waitedForEnd = false;  // only known when the input was left open
};

// Reads the list from a pipe fed by another thread. With `thenOpen` the pipe
// stays open after the input, so a reader that wants more than the rules need
// would wait: the pipe is closed after a few seconds and that is reported.
Fed feed(const std::string& input, bool thenOpen = false) {
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);  // the reader may stop before all is written
#endif
  int fds[2];
  EXPECT_TRUE(test::makePipe(fds));
  std::promise<void> readerDone;
  std::future<void> done = readerDone.get_future();
  Fed fed;
  std::thread writer([&, w = fds[1]] {
    platform::writeAll(w, input);  // stops early once the reader has gone
    if (thenOpen) {
      fed.waitedForEnd = done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    }
    platform::closeFile(w);
  });
  IndicatorList read = readList(fds[0]);
  fed.list = read.indicators;
  fed.cutShort = read.cutShort;
  platform::closeFile(fds[0]);
  readerDone.set_value();
  writer.join();
  return fed;
}

TEST(ReadList, LinesTrimmedAndSkipped) {
  struct Case {
    std::string input;
    List list;
  } cases[] = {
      {"a\n# c\n\n  b \r\n", {"a", "b"}},
      {"", {}},
      {"a\r\nb", {"a", "b"}},  // a last line without a line feed
      {"a\nb\r", {"a", "b"}},
      {"\xc2\xa0\t x \xe3\x80\x80\n", {"x"}},  // Unicode white space at both ends
      {"  # spaced comment\n\t\r\n", {}},
      {"x#y\na\na\n-\n", {"x#y", "a", "a", "-"}},
      {"a b\n", {"a b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(feed(c.input).list, c.list) << c.input;
}

TEST(ReadList, AtMostTwoThousandIndicatorsAndNoWaitForMore) {
  std::string input;
  List expected;
  for (int i = 1; i <= 2001; ++i) {
    input += "# note\n\n  " + std::to_string(i) + " \n";
    if (i <= 2000) expected.push_back(std::to_string(i));
  }
  Fed fed = feed(input, true);
  EXPECT_EQ(fed.list, expected);
  EXPECT_FALSE(fed.waitedForEnd);

  input.erase(input.rfind("# note"));  // exactly 2,000, then the end
  EXPECT_EQ(feed(input).list, expected);
}

TEST(ReadList, LineLimitCountsTheLineEnd) {
  const std::string fits(65535, 'x');
  const std::string tooLong(65536, 'x');
  struct Case {
    const char* name;
    std::string input;
    List list;
  } cases[] = {
      {"65,535 bytes and LF", "a\n" + fits + "\nb\n", {"a", fits, "b"}},
      {"65,536 bytes and LF", "a\n" + tooLong + "\nb\n", {"a"}},
      {"65,534 bytes and CRLF", "a\n" + fits.substr(1) + "\r\nb\n", {"a", fits.substr(1), "b"}},
      {"65,535 bytes and CRLF", "a\n" + fits + "\r\nb\n", {"a"}},
      {"blanks count before trimming", "a\n " + fits + "\nb\n", {"a"}},
      {"65,536 bytes at the end without LF", "a\n" + tooLong, {"a", tooLong}},
  };
  for (const Case& c : cases) EXPECT_EQ(feed(c.input).list, c.list) << c.name;

  // An over-long line ends reading without waiting for the rest of it.
  Fed fed = feed("a\n" + tooLong + "x", true);
  EXPECT_EQ(fed.list, List{"a"});
  EXPECT_FALSE(fed.waitedForEnd);
}

TEST(ReadList, ReadErrorEndsTheList) { EXPECT_EQ(readList(-1).indicators, List{}); }

// An early end is told, with the number of the line where it happened, while
// the list still had room; at the end of the input, or once 2,000 are held,
// nothing is.
TEST(ReadList, SaysWhereAListWasCutShort) {
  const std::string tooLong(65536, 'x');
  std::string full;
  for (int i = 0; i < 2000; ++i) full += "i\n";
  struct Case {
    const char* name;
    std::string input;
    std::string cutShort;
  } cases[] = {
      {"over-long first line", tooLong + "\n",
       "-: line 1 is longer than 65,536 bytes; the rest of the list was not read"},
      {"blank and comment lines count", "a\n\n# c\n \r\nb\n" + tooLong + "\nc\n",
       "-: line 6 is longer than 65,536 bytes; the rest of the list was not read"},
      {"over-long line that never ends", "a\n" + tooLong + tooLong,
       "-: line 2 is longer than 65,536 bytes; the rest of the list was not read"},
      {"the end of the input", "a\nb", ""},
      {"a whole list, then an over-long line", full + tooLong + "\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(feed(c.input).cutShort, c.cutShort) << c.name;

  EXPECT_EQ(readList(-1).cutShort,
            std::string("-: reading the list stopped after line 0: ") + std::strerror(EBADF));
}

}  // namespace
}  // namespace ulvenark
