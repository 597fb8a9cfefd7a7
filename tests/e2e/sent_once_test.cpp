// A request goes out once: a POST whose kept-alive connection closes before
// its answer fails, and only a GET is sent again, on a new connection.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "client/http_client.h"
#include "client/request.h"
#include "harness.h"
#include "raw_server.h"

namespace ulvenark::e2e {
namespace {

const std::string kAnswer = R"({"jsonrpc":"2.0","id":1,"result":{},"verdict":"safe"})";

// Answers the first request on each connection and drops the connection,
// without a word, once it has read any later request whole: a server closing
// a kept-alive connection just as a request arrives.
class DroppingService {
 public:
  DroppingService()
      : server_([this](int fd) {
          Incoming in(fd);
          for (bool first = true; std::optional<RawRequest> request = receiveRequest(in); first = false) {
            {
              std::lock_guard hold(lock_);
              received_.push_back(request->head.substr(0, request->head.find("\r\n")) + " " +
                                  request->body);
            }
            if (!first) return;
            std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(kAnswer.size()) + "\r\n\r\n" + kAnswer;
            if (write(fd, answer.data(), answer.size()) < 0) return;
          }
        }) {}

  std::string baseUrl() const { return server_.baseUrl(); }

  // How many requests received hold `text`, in their request line or body.
  int count(const std::string& text) {
    std::lock_guard hold(lock_);
    int n = 0;
    for (const std::string& request : received_) n += request.find(text) != std::string::npos;
    return n;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> received_;
  RawServer server_;  // last: stopped before what it uses goes
};

TEST(SentOnce, APostIsNeverSentAgainAndAGetOnceMore) {
  TempDir dir;
  const std::string x = dir.write("x.bin", "first file");
  const std::string y = dir.write("y.bin", "second file");
  const std::string ask1 = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})";
  const std::string ask2 = R"({"jsonrpc":"2.0","id":2,"method":"tools/call"})";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<Invocation::LaterInput> input;  // each part once the output shows its text
    int status;
    std::string out;  // checked when not empty
    std::string err;  // "%s" stands for the base address
    std::map<std::string, int> sends;  // how many requests held each text
  } cases[] = {
      {"link scans", {"url", "https://a.example", "https://b.example"}, {}, 2, "",
       "https://b.example: could not reach %s: Empty reply from server\n",
       {{"POST /api/v1/url", 2}, {"a.example", 1}, {"b.example", 1}}},
      {"uploads", {"file", x, y}, {}, 2, "",
       y + ": could not reach %s: Empty reply from server\n",
       {{"POST /api/v1/file", 2}, {"first file", 1}, {"second file", 1}}},
      // The second message waits for the first answer, so that it goes out
      // on the connection that answer came on.
      {"relayed messages", {"mcp"}, {{"", ask1 + "\n"}, {kAnswer, ask2 + "\n"}}, 0,
       kAnswer + "\n" +
           R"({"error":{"code":-32000,"message":"could not reach Ulvenark"},"id":2,"jsonrpc":"2.0"})" "\n",
       "", {{"POST /mcp", 2}, {"\"id\":1", 1}, {"\"id\":2", 1}}},
      {"lookups", {"lookup", "a.example", "b.example"}, {}, 0, "", "",
       {{"GET /api/v1/lookup", 3}, {"q=a.example", 1}, {"q=b.example", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DroppingService service;
    Invocation how;
    how.args = c.args;
    how.env["ULVENARK_URL"] = service.baseUrl();
    if (!c.input.empty()) {
      how.stdinAfter = c.input.front().after;
      how.stdinText = c.input.front().text;
      how.stdinLater.assign(c.input.begin() + 1, c.input.end());
    }
    how.timeLimit = std::chrono::seconds(30);
    Result r = run(how);
    EXPECT_EQ(r.status, c.status);
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
    std::string err = c.err;
    if (std::size_t at = err.find("%s"); at != std::string::npos) err.replace(at, 2, service.baseUrl());
    EXPECT_EQ(r.err, err);
    for (const auto& [text, times] : c.sends) EXPECT_EQ(service.count(text), times) << text;
  }
}

// A run of `logs` makes one request, on a new connection; through one client,
// as the bridge and the other commands use it, a second analysis goes out on
// the first one's connection.
TEST(SentOnce, ALogAnalysisFailsWithItsOwnCause) {
  DroppingService service;
  HttpClient http;
  Api api(http, service.baseUrl());
  auto analyze = [&](const char* text) {
    return api.post("/logs/analyze",
                    Value::object({{"logs", Value::array({Value::object({{"text", Value::string(text)}})})}}));
  };
  ASSERT_TRUE(analyze("first log"));
  Expected<DecodedAnswer> second = analyze("second log");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), "could not reach " + service.baseUrl() + ": Empty reply from server");
  ASSERT_NE(second.error().cause(), nullptr);
  EXPECT_EQ(second.error().cause()->message(), "Empty reply from server");
  EXPECT_EQ(service.count("second log"), 1);
}

}  // namespace
}  // namespace ulvenark::e2e
