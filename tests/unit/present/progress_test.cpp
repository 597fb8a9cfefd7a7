/*
 * Checks the one-line progress display on standard error: when it stays silent, which bytes it
 * writes and how its line is cut to the terminal. Output is given string writers, so control
 * sequences can be compared exactly. progressLine() is tested directly, as it takes label, seconds
 * and width as arguments and needs no clock.
 */
#include "present/progress.h"

#include <gtest/gtest.h>

namespace ulvenark {
namespace {

struct Case {
  bool terminal;
  bool json;
  bool quiet;
};

TEST(Progress, SilentOffTerminalOrWithJsonOrQuiet) {
  // Each row breaks one condition for drawing: no terminal, JSON output, quiet mode.
  for (Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err, .stderrIsTerminal = c.terminal}, true,
              {.quiet = c.quiet, .json = c.json});
    Progress progress(io, "Scanning x");
    progress.stop();
    // Stopping again, and the destructor after that, must be harmless.
    progress.stop();
    EXPECT_EQ(err.text(), "");
  }
}

TEST(Progress, ImmediateStopShowsZeroOnceThenErasesWithSanitisedLabel) {
  StringWriter out, err;
  Output io({.stdOut = out, .stdErr = err, .stderrIsTerminal = true}, false);
  {
    Progress progress(io, "Scanning a\x1b[2J\nb");
  }  // going out of scope stops it
  // "\r" goes back to the first column and "\x1b[K" clears the rest, so no remains of a longer
  // line stay. A line feed in the label would break this redrawing in place; it has become a
  // space.
  EXPECT_EQ(err.text(), "\r\x1b[KScanning a[2J b, 0 s\r\x1b[K");
  EXPECT_EQ(out.text(), "");
}

TEST(Progress, LineIsCutToTheTerminalWidth) {
  struct Cut {
    std::string label;
    long long seconds;
    int columns;
    std::string line;
  };
  const Cut cases[] = {
      {"Scanning https://a.example/", 3, 0, "Scanning https://a.example/, 3 s"},  // width unknown
      {"Scanning https://a.example/", 3, 33, "Scanning https://a.example/, 3 s"},  // 32 fit in 33
      {"Scanning https://a.example/", 3, 32, "Scanning https://a.exampl\u2026, 3 s"},
      {"Scanning https://a.example/", 12, 20, "Scanning htt\u2026, 12 s"},
      // Wide characters take two columns: none is split, the line may end short.
      {"Scanning \u6587\u5b57\u5217", 0, 18, "Scanning \u6587\u2026, 0 s"},
      {"Scanning \u6587\u5b57\u5217", 0, 21, "Scanning \u6587\u5b57\u5217, 0 s"},
      // A combining mark takes none and stays with its letter.
      {"Scanning re\u0301sume\u0301", 0, 21, "Scanning re\u0301sume\u0301, 0 s"},
      {"Scanning re\u0301sume\u0301", 0, 19, "Scanning re\u0301s\u2026, 0 s"},
  };
  for (const Cut& c : cases) {
    SCOPED_TRACE(c.label + " at " + std::to_string(c.columns));
    EXPECT_EQ(progressLine(c.label, c.seconds, c.columns), c.line);
  }
}

TEST(Progress, EachRedrawFitsTheWidthOfThatMoment) {
  StringWriter out, err;
  Output io({.stdOut = out,
             .stdErr = err,
             .stderrIsTerminal = true,
             .stderrColumns = [] { return 17; }},
            false);
  // Of 17 columns 16 are used: 10 for "Scanning h", 1 for the ellipsis, 5 for ", 0 s".
  Progress(io, "Scanning https://example.com/").stop();
  EXPECT_EQ(err.text(), "\r\x1b[KScanning h\u2026, 0 s\r\x1b[K");
}

}  // namespace
}  // namespace ulvenark
