#include "bridge/relay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge.h"
#include "raw_server.h"
#include "stand_in.h"

namespace ulvenark {
namespace {

using namespace std::chrono_literals;
using standin::Reply;

// 64 MiB, 64 times 1,048,576 bytes.
constexpr std::size_t kLimit = 67'108'864;
const std::string kAnswer = R"({"jsonrpc":"2.0","id":1,"result":{}})";
const std::string kMessage = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

// Both fields can be filled at once: a stream cut part way gives the answers that came before the
// cut as well as an error.
struct Outcome {
  std::vector<std::string> answers;
  std::string error;  // empty: the relay succeeded
};

// One HTTP client, and a stand-in service whose "/mcp" answer each test sets.
class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loopback must be reached directly, whatever proxies the machine names.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
      unsetenv(name);
    }
    // A fatal failure in SetUp() keeps the test body from running, so no test goes on without its
    // service.
    ASSERT_TRUE(service.start());
  }

  Outcome relayTo(const std::string& baseAddress, std::size_t maxLineBytes = kLimit) {
    AnswerQueue answers(1000);
    std::optional<Error> error = relay(http, baseAddress, kMessage, answers, maxLineBytes);
    // Closing does not discard what is queued: the loop below still takes every answer and ends
    // when pop() has nothing left to give.
    answers.close();
    Outcome outcome;
    while (std::optional<std::string> answer = answers.pop()) outcome.answers.push_back(*answer);
    if (error) outcome.error = error->message();
    return outcome;
  }
  // Each call replaces the reply set before, so a test can go through many replies with one
  // service and one client.
  Outcome relayReply(Reply reply, std::size_t maxLineBytes = kLimit) {
    service.setReply("POST", "/mcp", std::move(reply));
    return relayTo(service.baseUrl(), maxLineBytes);
  }

  standin::StandIn service;
  HttpClient http;
};

TEST_F(RelayTest, AnswerFormsAndTheirOutcomes) {
  const std::string stream = "text/event-stream";
  const std::string event = "event: message\ndata: " + kAnswer + "\n\n";
  // In "only data lines with a space count", "data:" directly followed by the JSON and a bare
  // "data" give nothing. "data:   \t \r" has the space and counts, but is trimmed to an empty
  // answer. The last line loses its trailing " \r", which leaves "" and kAnswer. Outside a stream,
  // an error with a null or absent id is passed on and reported too; inside a stream it is only
  // passed on.
  struct Case {
    const char* what;
    Reply reply;
    std::vector<std::string> answers;
    std::string error;
  } cases[] = {
      {"202 with a body", {.status = 202, .body = kAnswer}, {}, ""},
      {"202 with a stream", {.status = 202, .body = event, .contentType = stream}, {}, ""},
      {"stream with a charset", {.body = event, .contentType = stream + "; charset=utf-8"}, {kAnswer}, ""},
      {"stream type in capitals", {.body = event, .contentType = "TEXT/EVENT-STREAM"}, {}, "the server answered 200"},
      {"only data lines with a space count",
       {.body = ": comment\nevent: message\nid: 4\nretry: 10\ndata:" + kAnswer +
                "\ndata\ndata:   \t \r\n\ndata: " + kAnswer + " \r\n",
        .contentType = stream},
       {"", kAnswer},
       ""},
      {"two events in order",
       {.body = "data: {\"n\":1}\n\ndata: {\"n\":2}\ndata: not json\n\n", .contentType = stream},
       {R"({"n":1})", R"({"n":2})", "not json"},
       ""},
      {"stream without data", {.body = "event: ping\n\n", .contentType = stream}, {}, ""},
      {"last data line without line feed", {.body = "data: {\"n\":1}", .contentType = stream}, {R"({"n":1})"}, ""},
      {"stream cut part way",
       {.contentType = stream,
        .cutMidBody = true,
        .chunks = {{.bytes = "data: {\"n\":1}\n\n"}, {.bytes = "data: {\"n\":2}"}}},
       {R"({"n":1})", R"({"n":2})"},
       "the connection was cut"},
      {"empty 200", {.body = ""}, {}, "the server answered 200"},
      {"JSON 500 passed on whole", {.status = 500, .body = " {\"error\":\"x\",\"id\":1}\n"}, {" {\"error\":\"x\",\"id\":1}\n"}, ""},
      {"error with id null passed on, then reported",
       {.status = 500, .body = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"Internal error"}})"},
       {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"Internal error"}})"},
       "the server answered 500"},
      {"error without an id passed on, then reported",
       {.status = 400, .body = R"({"error":"x"})"}, {R"({"error":"x"})"}, "the server answered 400"},
      {"error with id null in a stream passed on alone",
       {.body = "data: {\"id\":null,\"error\":{}}\n\n", .contentType = stream}, {R"({"id":null,"error":{}})"}, ""},
      {"redirect passed on", {.status = 302, .body = "[]", .headers = {{"Location", "/elsewhere"}}}, {"[]"}, ""},
      {"HTML 502", {.status = 502, .body = "<html>bad gateway</html>", .contentType = "text/html"}, {}, "the server answered 502"},
      {"JSON and more", {.body = kAnswer + " {}"}, {}, "the server answered 200"},
      {"JSON cut part way", {.body = kAnswer, .cutMidBody = true}, {}, "the server answered 200"},
      {"no content type", {.body = kAnswer, .contentType = ""}, {kAnswer}, ""},
  };
  for (const Case& c : cases) {
    Outcome outcome = relayReply(c.reply);
    EXPECT_EQ(outcome.answers, c.answers) << c.what;
    EXPECT_EQ(outcome.error, c.error) << c.what;
  }
}

TEST_F(RelayTest, BodyIsCutAt64MiBBeforeTheJsonCheck) {
  // An empty array padded with white space to the given length.
  auto array = [](std::size_t length) { return "[" + std::string(length - 2, ' ') + "]"; };
  Outcome whole = relayReply({.body = array(kLimit)});
  EXPECT_EQ(whole.error, "");
  ASSERT_EQ(whole.answers.size(), 1u);
  // A plain comparison inside EXPECT_TRUE, because EXPECT_EQ would print both 64 MiB strings on a
  // failure.
  EXPECT_TRUE(whole.answers[0] == array(kLimit));

  // With one byte more, the cut takes off the closing bracket. What is left is not JSON, so it is
  // not passed on and the status is reported instead.
  Outcome over = relayReply({.body = array(kLimit + 1)});
  EXPECT_EQ(over.error, "the server answered 200");
  EXPECT_TRUE(over.answers.empty());
}

TEST_F(RelayTest, EventLineOverTheCapCutsTheStream) {
  // The program's cap is 64 MiB; the boundary is the same at a small one.
  constexpr std::size_t kCap = 1000;
  // A "data: " line of exactly the cap (line feed not counted), or one byte
  // more, after a small event; the long line comes in pieces.
  auto stream = [](std::size_t lineLength, const std::string& end) {
    // `lineLength` counts the 6 bytes of "data: ", so a line of 1000 holds 994 times "x", the
    // length expected below.
    std::string line = "data: " + std::string(lineLength - 6, 'x') + end;
    // The line arrives as 400 bytes and, after a pause, the rest, so the relay has to count its
    // length across separate reads.
    return Reply{.contentType = "text/event-stream",
                 .chunks = {{.bytes = "data: {\"n\":1}\n\n"},
                            {.bytes = line.substr(0, 400)},
                            {.pause = 50ms, .bytes = line.substr(400)}}};
  };
  Outcome whole = relayReply(stream(kCap, "\n"), kCap);
  EXPECT_EQ(whole.error, "");
  EXPECT_EQ(whole.answers, (std::vector<std::string>{R"({"n":1})", std::string(kCap - 6, 'x')}));

  // The long line is tried with no line feed at all, with one, and with another event after it.
  // Each time only the event before it is delivered; "{}" after it must not appear.
  for (const char* end : {"", "\n", "\ndata: {}\n"}) {
    SCOPED_TRACE(end);
    Outcome over = relayReply(stream(kCap + 1, end), kCap);
    EXPECT_EQ(over.error, "the connection was cut");
    EXPECT_EQ(over.answers, std::vector<std::string>{R"({"n":1})"});
  }
}

TEST_F(RelayTest, FailuresBeforeAnAnswer) {
  // Without any HTTP answer there is no status to name, so the error speaks of reaching the
  // service.
  EXPECT_EQ(relayTo("http://127.0.0.1:1").error, "could not reach Ulvenark");
}

// A server that answers each request with `sent` and then holds the
// connection open until released, or for a minute.
class HeldServer {
 public:
  explicit HeldServer(std::string sent)
      : sent_(std::move(sent)), server_([this](int fd) { serve(fd); }) {}
  ~HeldServer() { release(); }  // before the server waits for its connection

  std::string baseUrl() const { return server_.baseUrl(); }

  // Whether a request has come within `limit`.
  bool waitForRequest(std::chrono::seconds limit) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, limit, [&] { return requested_; });
  }

  void release() {
    std::lock_guard hold(lock_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  void serve(int fd) {
    e2e::Incoming in(fd);
    e2e::receiveRequest(in);
    write(fd, sent_.data(), sent_.size());
    std::unique_lock hold(lock_);
    requested_ = true;
    changed_.notify_all();
    changed_.wait_for(hold, 60s, [&] { return released_; });
  }

  const std::string sent_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool requested_ = false;
  bool released_ = false;
  e2e::RawServer server_;  // last: its thread uses the members above
};

// A relay whose answer queue is closed (its bridge has failed) ends its
// exchange at once, whether the answer's header has come or not, rather than
// reading what it can no longer deliver until the time limit.
TEST_F(RelayTest, AClosedQueueEndsTheExchangeAtOnce) {
  struct Case {
    const char* what;
    std::string sent;  // before the server holds the connection open
  } cases[] = {
      {"no answer yet", ""},
      {"an open event stream", "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\ndata: {}\n"},
      {"a JSON body under way", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\":"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldServer server(c.sent);
    AnswerQueue answers(16);
    std::future<std::optional<Error>> outcome =
        std::async(std::launch::async, [&] { return relay(http, server.baseUrl(), kMessage, answers); });
    ASSERT_TRUE(server.waitForRequest(10s));
    answers.close();
    bool ended = outcome.wait_for(5s) == std::future_status::ready;
    server.release();
    ASSERT_TRUE(ended) << "the relay went on reading";
    EXPECT_FALSE(outcome.get()) << "an error for a queue no one reads";
  }
}

// When another relay (or the writer) fails, the bridge ends without waiting
// for the relays still reading answers it will never write.
TEST_F(RelayTest, AFailedBridgeDoesNotWaitForRelaysUnderWay) {
  HeldServer server("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n");
  Relay slowOrBroken = [&](std::string_view message, AnswerQueue& answers) -> std::optional<Error> {
    if (message == "slow") return relay(http, server.baseUrl(), message, answers);
    server.waitForRequest(10s);
    throw std::runtime_error("the relay broke");
  };
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "slow\nbroken\n", 12), 12);
  close(fds[1]);
  StringWriter out;
  std::future<std::string> outcome = std::async(std::launch::async, [&]() -> std::string {
    try {
      bridge(fds[0], out, slowOrBroken);
      return "returned";
    } catch (const std::exception& e) {
      return e.what();
    }
  });
  bool ended = outcome.wait_for(10s) == std::future_status::ready;
  server.release();
  ASSERT_TRUE(ended) << "the bridge waited for the relay under way";
  EXPECT_EQ(outcome.get(), "the relay broke");
  // The reading end stays open: the bridge's reading flow may still hold it.
}

}  // namespace
}  // namespace ulvenark
