// README.md's samples, run as a reader would run them: its "Try it offline"
// block as one script, and every "$ command" line with the output under it
// against the stand-in, compared byte for byte with the exit status its
// "# exit status N" comment states (0 without one).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

constexpr std::string_view kIndent = "    ";
constexpr std::string_view kNotRun = "<!-- sample not run";

std::vector<std::string> readmeLines() {
  std::ifstream in(ULVENARK_README);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool indented(const std::string& line) { return line.starts_with(kIndent); }

struct Sample {
  std::size_t line;  // 1-based, for the failure message
  std::string command;
  std::string output;
  int status = 0;
};

// Every "$ " line of the indented code blocks, with the lines under it up to
// the next one or the end of the block, except in a block that a
// "<!-- sample not run ..." comment comes right before.
std::vector<Sample> samples(const std::vector<std::string>& lines) {
  static const std::regex stated(R"(\s+# exit status (\d+)$)");
  std::vector<Sample> found;
  bool skipping = false;
  Sample* open = nullptr;
  std::size_t blanks = 0;  // blank lines held back: they belong to the output only if it goes on
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) {
      ++blanks;
      continue;
    }
    if (!indented(line)) {
      open = nullptr;
      skipping = line.starts_with(kNotRun);
    } else if (line.starts_with(std::string(kIndent) + "$ ")) {
      open = nullptr;
      if (skipping) continue;
      Sample sample{.line = i + 1, .command = line.substr(kIndent.size() + 2)};
      std::smatch match;
      if (std::regex_search(sample.command, match, stated)) sample.status = std::stoi(match[1]);
      found.push_back(sample);
      open = &found.back();
    } else if (open != nullptr) {
      open->output += std::string(blanks, '\n') + line.substr(kIndent.size()) + "\n";
    }
    blanks = 0;
  }
  return found;
}

// The indented block that comes first under the heading.
std::string blockUnder(const std::vector<std::string>& lines, const std::string& heading) {
  std::size_t i = 0;
  while (i < lines.size() && lines[i] != heading) ++i;
  while (i < lines.size() && !indented(lines[i])) ++i;
  std::string block;
  for (; i < lines.size() && (lines[i].empty() || indented(lines[i])); ++i) {
    block += lines[i].empty() ? "\n" : lines[i].substr(kIndent.size()) + "\n";
  }
  return block;
}

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

class ReadmeTest : public ServiceTest {
 protected:
  // Runs a shell script in the samples' folder, with the built program and
  // stand-in on the PATH.
  Result shell(const std::string& script) {
    std::string file = dir.write("script.sh", "cd '" + dir.path() + "/work' || exit 99\n" + script);
    Invocation how;
    how.runUnder = {"/bin/bash", file};  // the program's path follows as $1, unused
    how.home = dir.path();
    how.env.emplace("PATH", folderOf(ULVENARK_BINARY) + ":" + folderOf(ULVENARK_STAND_IN) +
                                ":/usr/local/bin:/usr/bin:/bin");
    how.timeLimit = std::chrono::seconds(60);
    return ulvenark({}, how);
  }

  TempDir dir;
};

TEST_F(ReadmeTest, OfflineBlockAnswersAtOnceEveryTimeAndEverySampleMatches) {
  SKIP_FOR_WINDOWS("the samples are shell lines of a Unix shell");
  SKIP_WHEN_EMULATED("the samples run the program by its name");
  const std::vector<std::string> lines = readmeLines();
  ASSERT_FALSE(lines.empty()) << ULVENARK_README;
  dir.write("work/.keep", "");

  // The block as pasted, on a port of its own: it starts the stand-in, makes
  // the sample files, runs two checks and stops it again.
  int port = 0;
  {
    standin::StandIn probe;
    ASSERT_TRUE(probe.start(0));
    port = probe.port();
  }
  std::string block =
      std::regex_replace(blockUnder(lines, "## Try it offline"), std::regex("8787"), std::to_string(port));
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Result r = shell(block);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MALICIOUS  evil.example\n"
                     "  Owner            Example Hosting Ltd\n"
                     "  Listed by        blockroll (botnet controller); phishwatch (phishing kit)\n"
                     "  Did not answer   spamfold\n"
                     "CRITICAL  92 of 100\n"
                     "SQL injection attempts in the logs\n");
    EXPECT_EQ(r.err, "");
  }

  // The samples, in order, against the test's own stand-in, with the files
  // the block made.
  service.setScanPolls(0);
  const std::vector<Sample> all = samples(lines);
  ASSERT_FALSE(all.empty());
  for (const Sample& sample : all) {
    SCOPED_TRACE("README.md:" + std::to_string(sample.line) + ": $ " + sample.command);
    Result r = shell(sample.command);
    EXPECT_EQ(r.out, sample.output) << r.err;
    EXPECT_EQ(r.status, sample.status) << r.err;
  }
}

}  // namespace
}  // namespace ulvenark::e2e
