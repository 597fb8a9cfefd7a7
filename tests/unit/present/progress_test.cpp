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
  for (Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
    StringWriter out, err;
    Output io({.stdOut = out, .stdErr = err, .stderrIsTerminal = c.terminal}, true,
              {.quiet = c.quiet, .json = c.json});
    Progress progress(io, "Scanning x");
    progress.stop();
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
  EXPECT_EQ(err.text(), "\r\x1b[KScanning a[2J b, 0 s\r\x1b[K");
  EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace ulvenark
