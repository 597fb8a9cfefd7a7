/*
 * Checks the command line from words to exit status for lines that end before a command does its
 * work: help, version, unknown options or commands, and commands without their argument. Each case
 * goes through run with writers held in memory, and the status and both streams are compared. The
 * help text comes from a fixture file, with the site address of the build filled in.
 */
#include "cli/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"

namespace ulvenark {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The words are the arguments without the program's name, so an empty list stands for the program
// called alone.
Outcome runWith(std::vector<std::string> words) {
  StringWriter out, err;
  int status = run(words, {.stdOut = out, .stdErr = err});
  return {status, out.text(), err.text()};
}

std::string expectedHelp() {
  // Binary mode keeps the line ends as they are in the file, since the help is compared byte for
  // byte.
  std::ifstream file(std::string(ULVENARK_FIXTURES) + "/help.txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string help = text.str();
  const std::string mark = "{siteAddress}";
  // The search starts from the beginning each time, so the loop ends only because the site address
  // does not contain the mark itself.
  for (size_t at; (at = help.find(mark)) != std::string::npos;) {
    help.replace(at, mark.size(), build::kSiteAddress);
  }
  return help;
}

// The words are read from left to right and the first decisive option wins: --help before --bogus
// gives the help, and -v before -h gives the version. Help also wins over a complete command in
// front of it.
TEST(CommandLine, HelpAndVersionWords) {
  const std::string help = expectedHelp();
  // A fixture that could not be read would give an empty text. This stops the test at once, and
  // also shows that an https address took the place of the mark.
  ASSERT_NE(help.find("Guide: https://"), std::string::npos);
  struct Case {
    std::vector<std::string> words;
    std::string out;
  } cases[] = {
      {{}, help},
      {{"--help"}, help},
      {{"-h"}, help},
      {{"help"}, help},
      {{"help", "extra", "words"}, help},
      {{"--json"}, help},  // options alone: no command, so the help
      {{"--quiet", "--fresh", "--csv"}, help},
      {{"lookup", "1.2.3.4", "--help"}, help},
      {{"--help", "--bogus"}, help},
      {{"--version"}, "ulvenark 1.1.0\n"},
      {{"-v"}, "ulvenark 1.1.0\n"},
      {{"version"}, "ulvenark 1.1.0\n"},
      {{"version", "a", "b"}, "ulvenark 1.1.0\n"},
      {{"--version", "--bogus"}, "ulvenark 1.1.0\n"},
      {{"-v", "-h"}, "ulvenark 1.1.0\n"},
  };
  for (const Case& c : cases) {
    Outcome o = runWith(c.words);
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
}

// An unknown option is reported before an unknown command, even when the command comes first.
// Short options cannot be joined, so -qv is unknown as a whole. After -- words are no longer
// options, so --json becomes a command name; a single - is one too. The usage line repeats the
// command as typed, hash or lookup, and an option such as -q does not count as the missing
// argument.
TEST(CommandLine, RejectedLinesSayWhyOnStandardError) {
  struct Case {
    std::vector<std::string> words;
    std::string err;
  } cases[] = {
      {{"--bogus"}, "Unknown option --bogus. See ulvenark --help\n"},
      {{"--bogus", "--help"}, "Unknown option --bogus. See ulvenark --help\n"},
      {{"nothing", "--bogus"}, "Unknown option --bogus. See ulvenark --help\n"},
      {{"-qv"}, "Unknown option -qv. See ulvenark --help\n"},
      {{"--json=yes"}, "Unknown option --json=yes. See ulvenark --help\n"},
      {{"--JSON"}, "Unknown option --JSON. See ulvenark --help\n"},
      {{"-\x1b[31m"}, "Unknown option -\x1b[31m. See ulvenark --help\n"},
      {{"nothing"}, "Unknown command nothing. See ulvenark --help\n"},
      {{"LOOKUP", "x"}, "Unknown command LOOKUP. See ulvenark --help\n"},
      {{"-"}, "Unknown command -. See ulvenark --help\n"},
      {{""}, "Unknown command . See ulvenark --help\n"},
      {{"--", "--json"}, "Unknown command --json. See ulvenark --help\n"},
      {{"--", "--", "x"}, "Unknown command --. See ulvenark --help\n"},
      {{"hash"}, "Usage: ulvenark hash <ip, domain, link or hash>\n"},
      {{"lookup"}, "Usage: ulvenark lookup <ip, domain, link or hash>\n"},
      {{"--json", "url"}, "Usage: ulvenark url <link>\n"},
      {{"link"}, "Usage: ulvenark link <link>\n"},
      {{"file"}, "Usage: ulvenark file <path>\n"},
      {{"email", "-q"}, "Usage: ulvenark email <address or domain>\n"},
      {{"logs"}, "Usage: ulvenark logs <path>\n"},
      {{"parse"}, "Usage: ulvenark parse <path>\n"},
  };
  for (const Case& c : cases) {
    Outcome o = runWith(c.words);
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(o.status, 2);
    // Standard output stays empty, so a program reading it never takes an error message for a
    // result.
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
  }
}

}  // namespace
}  // namespace ulvenark
