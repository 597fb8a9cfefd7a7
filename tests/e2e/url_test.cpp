#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

using ::testing::MatchesRegex;

using UrlTest = ServiceTest;

TEST_F(UrlTest, StandInScanIsShownAfterExactlyTwoPolls) {
  auto start = std::chrono::steady_clock::now();
  Result r = ulvenark({"url", "https://ok.example"});
  // Only a lower bound, since a slow machine may take longer; a program that polled without
  // waiting would finish sooner and fail here.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));

  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_THAT(r.out, MatchesRegex("SAFE  https://ok\\.example  safety 96 of 100\n"
                                  "  The page loads normally, .*\n"
                                  "  Listed by        no source\n"
                                  "  Domain age       4017 days\n"
                                  "  Report           https://ulvenark\\.example/scan/scan-[0-9]+\n"));
  auto requests = service.requests();
  // Stops the test on any other count, as the checks below index up to requests[2].
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/v1/url");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  EXPECT_EQ(requests[0].body, R"({"fresh":false,"url":"https://ok.example"})");
  // Both polls must name the same scan: the second one's path is compared with the first's, digits
  // included.
  for (int i : {1, 2}) {
    EXPECT_EQ(requests[i].method, "GET");
    EXPECT_THAT(requests[i].path, MatchesRegex("/api/v1/url/scan-[0-9]+"));
    EXPECT_EQ(requests[i].path, requests[1].path);
    EXPECT_EQ(requests[i].query, "");
  }
}

TEST_F(UrlTest, FreshIsAlwaysSentAndLinkIsTheSameCommand) {
  // The answer is already done, so each run makes one request and no poll. Its url is "u", which
  // is why the expected output is the same whatever link a case passes.
  service.setReply("POST", "/api/v1/url",
                   {.body = R"({"status":"done","verdict":"high","url":"u","safety_score":3})"});
  struct Case {
    std::vector<std::string> args;
    std::string body;
  } cases[] = {
      {{"url", "https://a.example"}, R"({"fresh":false,"url":"https://a.example"})"},
      {{"--fresh", "link", "https://a.example/<x>"},
       R"({"fresh":true,"url":"https://a.example/\u003cx\u003e"})"},
      // Escaped as JSON needs, for a JSON reader: what only a terminal acts on
      // stays raw. (No byte that is not UTF-8 here: Windows makes an argument
      // UTF-16 before the program sees it, so such a byte arrives as U+FFFD.)
      {{"url", "http://x/<a>&\x7f\xc2\x85\xe2\x80\x8e\xe2\x80\xa8\x01\t"},
       "{\"fresh\":false,\"url\":\"http://x/\\u003ca\\u003e\\u0026\x7f\xc2\x85\xe2\x80\x8e"
       "\\u2028\\u0001\\t\"}"},
  };
  for (const Case& c : cases) {
    // The cases share one service, so without this the second case would find two requests.
    service.clearRequests();
    Result r = ulvenark(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "HIGH  u  safety 3 of 100\n  Listed by        no source\n");
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, c.body);
  }
}

TEST_F(UrlTest, IndicatorCountsSecondsOnATerminalAndIsErasedBeforeTheResult) {
  SKIP_FOR_WINDOWS("Wine's console redraws a line, without its carriage return");
  // Redraws come at 0, 1 and 2 s, and the answer at 2.5 s falls half a second from the nearest
  // one, so small delays don't change the count.
  service.setReply("POST", "/api/v1/url",
                   {.body = R"({"status":"done","verdict":"safe","url":"u","safety_score":90})",
                    .delay = std::chrono::milliseconds(2500)});
  Invocation terminal;
  terminal.stderrTerminal = true;
  // The escape byte in the link must not reach the terminal: the label below keeps "[2Jx" without
  // it.
  Result r = ulvenark({"url", "https://slow.example/\x1b[2Jx"}, terminal);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "SAFE  u  safety 90 of 100\n  Listed by        no source\n");
  // Each redraw returns to the line's start and erases it before writing; the last erases and
  // writes nothing, leaving the line empty.
  EXPECT_EQ(r.err,
            "\r\x1b[KScanning https://slow.example/[2Jx, 0 s"
            "\r\x1b[KScanning https://slow.example/[2Jx, 1 s"
            "\r\x1b[KScanning https://slow.example/[2Jx, 2 s"
            "\r\x1b[K");
}

TEST_F(UrlTest, IndicatorFitsTheTerminalWidthWhenItIsKnown) {
  SKIP_FOR_WINDOWS("Wine's console redraws a line, without its carriage return");
  service.setReply("POST", "/api/v1/url",
                   {.body = R"({"status":"done","verdict":"safe","url":"u","safety_score":90})",
                    .delay = std::chrono::milliseconds(1500)});
  const std::string link = "https://very-long-host-name.example/account/settings/security?tab=keys";
  // At 40 columns the cut label takes 34, ellipsis included, and ", 0 s" takes 5, which makes 39.
  struct Case {
    unsigned short columns;
    std::string label;  // as each redraw shows it
  } cases[] = {
      // 39 columns at most, so that the line never wraps and each redraw
      // erases the one before.
      {40, "Scanning https://very-long-host-n\u2026"},
      {0, "Scanning " + link},  // width unknown: nothing is cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    Invocation terminal;
    terminal.stderrTerminal = true;
    terminal.terminalColumns = c.columns;
    Result r = ulvenark({"url", link}, terminal);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "\r\x1b[K" + c.label + ", 0 s\r\x1b[K" + c.label + ", 1 s\r\x1b[K");
  }
}

// A stack limit larger than memory leaves no room for the indicator's thread.
TEST_F(UrlTest, IndicatorWhoseThreadCannotStartLeavesTheScanToRunWithoutIt) {
  SKIP_FOR_WINDOWS("Windows has no stack limit to raise from a shell");
  SKIP_WHEN_EMULATED("the emulator takes its own stack from the same limit");
  service.setReply("POST", "/api/v1/url",
                   {.body = R"({"status":"done","verdict":"safe","url":"u","safety_score":90})"});
  Invocation terminal;
  terminal.stderrTerminal = true;
  // The last "sh" becomes the script's $0, so "$@" holds just what follows it. The limit is in
  // KiB, so 1073741824 asks for 1 TiB; && keeps the program from running if the limit cannot be
  // raised.
  terminal.runUnder = {"sh", "-c", "ulimit -s 1073741824 && exec \"$@\"", "sh"};
  Result r = ulvenark({"url", "https://a.example"}, terminal);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "SAFE  u  safety 90 of 100\n  Listed by        no source\n");
  // The scan goes on without an indicator and without a message about it.
  EXPECT_EQ(r.err, "");
}

TEST_F(UrlTest, NoIndicatorOnAPipeOrWithJsonOrQuiet) {
  service.setReply("POST", "/api/v1/url", {.body = R"({"status":"done","verdict":"safe"})"});
  struct Case {
    std::vector<std::string> args;
    bool stderrTerminal;
  } cases[] = {
      {{"url", "https://a.example"}, false},
      {{"--json", "url", "https://a.example"}, true},
      {{"-q", "url", "https://a.example"}, true},
  };
  // The last two cases do have a terminal, so only their flag can keep the indicator away.
  for (const Case& c : cases) {
    Invocation how;
    how.stderrTerminal = c.stderrTerminal;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, 0);
    // Shows that the scan did give a result, so that the silence on standard error is not that of
    // a run that did nothing.
    EXPECT_NE(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace ulvenark::e2e
