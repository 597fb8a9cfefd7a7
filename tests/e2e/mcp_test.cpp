/*
 * Tests the program's "mcp" command, which takes JSON-RPC messages line by line on standard input,
 * posts them to the service's "/mcp" and writes the answers as lines. Most tests run the program
 * itself and compare its output; the last one calls bridge() and relay() in this process to see
 * when each line is written. Where several messages are under way at once their answers can come
 * in any order, so those tests compare lines as a multiset or count them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "bridge/bridge.h"
#include "service_fixture.h"
#include "test_indicators.h"

namespace ulvenark::e2e {
namespace {

using namespace std::chrono_literals;
using standin::Reply;

// The prefix and 64 more characters, 68 in all.
const std::string kKey = "ulv_" + std::string(64, 'k');

// A multiset ignores order but still counts duplicates, so an answer written twice fails the
// comparison. A last line without a line feed counts as a line too.
std::multiset<std::string> linesOf(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

using McpTest = ServiceTest;

// Port 1 on loopback stands for a service that cannot be reached. Of the four messages, the
// notification and the one with id null get no answer, so two lines remain. The ids come back in
// their own type, 7 as a number and "abc" as a string.
TEST_F(McpTest, UnreachableServiceAnswersOnlyRequestsWithAnId) {
  Invocation how;
  how.env["ULVENARK_URL"] = "http://127.0.0.1:1";
  how.stdinText =
      R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n"
      R"({"jsonrpc":"2.0","id":"abc","method":"ping"})"
      "\n"
      R"({"jsonrpc":"2.0","id":null,"method":"ping"})";
  Result r = ulvenark({"mcp"}, how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(linesOf(r.out),
            (std::multiset<std::string>{
                R"({"error":{"code":-32000,"message":"could not reach Ulvenark"},"id":7,"jsonrpc":"2.0"})",
                R"({"error":{"code":-32000,"message":"could not reach Ulvenark"},"id":"abc","jsonrpc":"2.0"})"}));
}

// A refused key is not a failure of the program: the refusal is an answer like others and the exit
// status stays 0.
TEST_F(McpTest, TheStandInRefusesTestKeysAsTheServiceDoes) {
  struct Case {
    std::string key;
    std::string answer;
  } cases[] = {
      {standin::refusedKey(),
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32001,"message":"That key is not valid."}})"},
      {"<your key>",  // as a configuration copied unchanged names it
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32001,"message":"That key is not valid."}})"},
      {standin::limitedKey(),
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32002,"message":"No scans left today."}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Invocation how;
    how.env["ULVENARK_API_KEY"] = c.key;
    how.stdinText =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"lookup","arguments":{"indicator":"a.example"}}})";
    Result r = ulvenark({"mcp"}, how);
    EXPECT_EQ(r.status, 0);
    // Compared as text, so the service's answer has to pass through unchanged, "id" still ahead of
    // "error". The errors the program writes itself have their keys in alphabetical order.
    EXPECT_EQ(r.out, c.answer + "\n");
  }
}

TEST_F(McpTest, PostsTheMessageAsItIsWithTheBridgesHeaders) {
  // The trailing space belongs to the test: with the tab and "\r" added below, the posted body
  // must come out without white space at either end. The key in the second case is padded in the
  // same way and must arrive bare in its header.
  const std::string message = R"({"jsonrpc":"2.0","id":1,"method":"ping"} )";
  struct Case {
    std::map<std::string, std::string> env;
    std::string key;  // empty: no header
  } cases[] = {{{}, ""}, {{{"ULVENARK_API_KEY", " " + kKey + "\n"}}, kKey}};
  for (const Case& c : cases) {
    service.clearRequests();
    Invocation how;
    how.env = c.env;
    how.env["ULVENARK_URL"] = service.baseUrl() + "//";  // trailing slashes are dropped
    how.stdinText = "\t" + message + "\r\n";
    // The arguments after "mcp" must change neither the request nor the output.
    Result r = ulvenark({"mcp", "--json", "ignored"}, how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, R"({"jsonrpc":"2.0","id":1,"result":{}})" "\n");
    std::vector<standin::ReceivedRequest> received = service.requests();
    // This has to stop the test, since received[0] would be out of range on an empty list.
    ASSERT_EQ(received.size(), 1u);
    const standin::ReceivedRequest& q = received[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.path, "/mcp");
    EXPECT_EQ(q.body, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
    EXPECT_EQ(q.header("Content-Type"), "application/json");
    EXPECT_EQ(q.header("Accept"), "application/json, text/event-stream");
    EXPECT_EQ(q.header("User-Agent"), "ulvenark-cli/1.1.0 (mcp)");
    EXPECT_EQ(q.header("x-api-key"), c.key);
    // The complete set of names is compared, so a header that the client library adds on its own
    // fails the test as well.
    std::set<std::string> names;
    for (const auto& header : q.headers) names.insert(header.first);
    std::set<std::string> expected = {"accept", "content-length", "content-type", "host", "user-agent"};
    if (!c.key.empty()) expected.insert("x-api-key");
    EXPECT_EQ(names, expected);
  }
}

// Each of the three messages draws the same 500 reply, so `internal` is expected three times. Its
// id is null, which leaves request 7 unanswered, and the program adds one error of its own for it.
TEST_F(McpTest, ErrorWithIdNullIsPassedOnAndTheRequestStillAnswered) {
  const std::string internal =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"Internal error"}})";
  service.setReply("POST", "/mcp", {.status = 500, .body = internal});
  Invocation how;
  how.stdinText = R"({"jsonrpc":"2.0","id":7,"method":"tools/call"})" "\n"
                  R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n"
                  R"({"jsonrpc":"2.0","id":null,"method":"ping"})" "\n";
  Result r = ulvenark({"mcp"}, how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Only the request with an id gets an answer of its own, after the passed-on one.
  std::string request7 = internal + "\n" +
      R"({"error":{"code":-32000,"message":"the server answered 500"},"id":7,"jsonrpc":"2.0"})" "\n";
  // Searching for both lines as one string also proves that no line of another exchange came
  // between them.
  EXPECT_NE(r.out.find(request7), std::string::npos) << r.out;
  EXPECT_EQ(linesOf(r.out), (std::multiset<std::string>{
                                internal, internal, internal,
                                R"({"error":{"code":-32000,"message":"the server answered 500"},"id":7,"jsonrpc":"2.0"})"}));
}

TEST_F(McpTest, EventLineOver64MiBIsDroppedAndMemoryStaysBounded) {
  // The long line adds up as 6 bytes of "data: ", 63 MiB from the repeated chunk and 1 MiB less 5
  // bytes: 64 MiB and 1 byte.
  constexpr std::size_t kMiB = 1'048'576;
  // A "data: " line one byte over 64 MiB (its line feed not counted), then an
  // event that is never read.
  service.setReply("POST", "/mcp",
                   {.contentType = "text/event-stream",
                    .chunks = {{.bytes = "data: {\"n\":1}\n\ndata: "},
                               {.bytes = std::string(kMiB, 'x'), .times = 63},
                               {.bytes = std::string(kMiB - 5, 'x') + "\ndata: {\"n\":2}\n"}}});
  Invocation how;
  how.stdinText = R"({"jsonrpc":"2.0","id":3,"method":"tools/call"})" "\n";
  Result r = ulvenark({"mcp"}, how);
  EXPECT_EQ(r.status, 0);
  // The expected text is shorter than 200 bytes, so anything written after it still shows, while a
  // failure does not print megabytes.
  EXPECT_EQ(r.out.substr(0, 200),
            "{\"n\":1}\n"
            R"({"error":{"code":-32000,"message":"the connection was cut"},"id":3,"jsonrpc":"2.0"})" "\n");
  // The line is held once, up to the limit, and never copied. (A sanitizer's
  // own memory would be measured too, and so would Wine's.)
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  if (!windowsProgram()) {
    // 100 MiB in KiB. A second copy of the line would take 128 MiB for the two alone.
    EXPECT_LT(r.peakKib, 100 * 1024);
  }
#endif
}

TEST_F(McpTest, InputEndingWhileRelaysRunStillGetsEveryAnswer) {
  service.setHandler("POST", "/mcp", [](const standin::ReceivedRequest& request) {
    return Reply{.body = request.body, .delay = 300ms};
  });
  std::string input;
  std::multiset<std::string> expected;
  for (int id = 1; id <= 12; ++id) {
    std::string line = R"({"id":)" + std::to_string(id) + "}";
    input += line + "\n";
    expected.insert(line);
  }
  Invocation how;
  how.stdinText = input;
  Result r = ulvenark({"mcp"}, how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(linesOf(r.out), expected);
}

TEST_F(McpTest, NineSlowRequestsRunEightAtOnce) {
  // Each exchange waits until eight are under way (or 10 seconds pass), then
  // a little longer, so a ninth one let through early would be seen.
  std::mutex lock;
  std::condition_variable changed;
  int inFlight = 0, most = 0;
  bool eightSeen = false;
  service.setHandler("POST", "/mcp", [&](const standin::ReceivedRequest& request) {
    {
      // The lock is held only for counting and waiting; wait_for() gives it up meanwhile, which
      // lets the other exchanges in to be counted.
      std::unique_lock hold(lock);
      most = std::max(most, ++inFlight);
      // Once true it stays true. The waiting exchanges still go on if the count has already
      // dropped when they wake, and the ninth, which may run alone, does not wait 10 seconds.
      eightSeen = eightSeen || inFlight == 8;
      changed.notify_all();
      changed.wait_for(hold, 10s, [&] { return eightSeen; });
    }
    std::this_thread::sleep_for(200ms);
    std::lock_guard hold(lock);
    // Counted down before the reply leaves: the ninth request may start as soon as an answer
    // arrives, and would otherwise be counted on top of eight.
    --inFlight;
    return Reply{.body = request.body};
  });
  std::string input;
  for (int id = 1; id <= 9; ++id) input += R"({"id":)" + std::to_string(id) + "}\n";
  Invocation how;
  how.stdinText = input;
  Result r = ulvenark({"mcp"}, how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(linesOf(r.out).size(), 9u);
  std::lock_guard hold(lock);
  // Fewer would mean that the relays do not fill the limit, more that the ninth did not wait for a
  // free place.
  EXPECT_EQ(most, 8);
}

// Records when each line was written.
class TimedWriter final : public Writer {
 public:
  void write(std::string_view text) override {
    // The time is taken under the lock, so the order of the entries and their times agree.
    std::lock_guard hold(lock_);
    lines_.push_back({std::chrono::steady_clock::now(), std::string(text)});
  }
  struct Line {
    std::chrono::steady_clock::time_point at;
    std::string text;
  };
  std::vector<Line> lines() {
    std::lock_guard hold(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<Line> lines_;
};

TEST_F(McpTest, EventLinesAreWrittenAsTheyArrive) {
  // Here the requests leave from this process, so its own environment must name no proxy that
  // would come between the client and loopback.
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    unsetenv(name);
  }
  service.setReply("POST", "/mcp",
                   {.contentType = "text/event-stream",
                    .chunks = {{.bytes = "data: {\"n\":1}\n\n"},
                               {.pause = 600ms, .bytes = "data: {\"n\":2}\n\n"}}});
  HttpClient http;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The message is written and the writing end closed before the bridge starts, so the bridge
  // finds one line and then the end of input. One short line fits in the pipe's buffer and does
  // not block.
  FdWriter(fds[1]).write(R"({"id":1})" "\n");
  close(fds[1]);
  TimedWriter out;
  bridge(fds[0], out, [&](std::string_view message, AnswerQueue& answers) {
    return relay(http, service.baseUrl(), message, answers);
  });
  close(fds[0]);

  std::vector<TimedWriter::Line> lines = out.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "{\"n\":1}\n");
  EXPECT_EQ(lines[1].text, "{\"n\":2}\n");
  // Had the first line waited for the end of the stream, both would be written together.
  EXPECT_GE(lines[1].at - lines[0].at, 400ms);
}

}  // namespace
}  // namespace ulvenark::e2e
