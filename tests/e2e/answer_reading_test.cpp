// How answers are read: numbers of any size pass through exactly, reading
// stops where the answer's value ends, connections are kept between requests,
// and lone surrogate escapes count as JSON everywhere.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <string>

#include "raw_server.h"
#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

using namespace std::chrono_literals;
using standin::Reply;

using AnswerReadingTest = ServiceTest;

TEST_F(AnswerReadingTest, NumbersOfAnySizeAndExponentPassThroughExactly) {
  const std::string digits(400, '7');
  for (const std::string& number : {std::string("0e999"), std::string("1e400"), digits,
                                     std::string("-1.50E-400")}) {
    SCOPED_TRACE(number);
    service.setReply("GET", "/api/v1/threat-level",
                     Reply{.body = R"({"level":4,"name":"Calm","pressure":)" + number +
                                   R"(,"most_attacked":[{"name":"SSH","hits":)" + number + "}]}"});
    Result view = ulvenark({"threat-level"});
    EXPECT_EQ(view.status, 0);
    EXPECT_EQ(view.err, "");
    EXPECT_EQ(view.out, "Level 4  Calm\n"
                        "  Attack pressure  " + number + " of 100\n"
                        "  Most attacked    SSH (" + number + " attempts)\n");
    Result json = ulvenark({"--json", "threat-level"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, R"({"level":4,"most_attacked":[{"hits":)" + number +
                            R"(,"name":"SSH"}],"name":"Calm","pressure":)" + number + "}\n");
  }
}

const std::string kDisposable = R"({"domain":"mailinator.example","disposable":true})";

TEST(AnswerReading, ABodyHeldOpenAfterItsValueDoesNotHoldUpTheRun) {
  // The service sends the object and then holds the body open for as long as
  // the client stays: in chunked coding, and with a length it never fills.
  std::stringstream size;
  size << std::hex << kDisposable.size();
  const std::string heads[] = {
      "Transfer-Encoding: chunked\r\n\r\n" + size.str() + "\r\n" + kDisposable + "\r\n",
      "Content-Length: " + std::to_string(kDisposable.size() + 100) + "\r\n\r\n" + kDisposable,
  };
  for (const std::string& head : heads) {
    SCOPED_TRACE(head);
    RawServer server([&](int fd) {
      receiveHeader(fd);
      std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + head;
      if (write(fd, answer.data(), answer.size()) < 0) return;
      receive(fd, 1);  // until the client closes the connection
    });
    Invocation how;
    how.args = {"email", "a@mailinator.example"};
    how.env["ULVENARK_URL"] = server.baseUrl();
    auto started = std::chrono::steady_clock::now();
    Result r = run(how);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);  // the time limit is 200 s
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "DISPOSABLE  mailinator.example\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(AnswerReading, FiftyFiveLookupsShareOneConnection) {
  std::atomic<int> connections = 0;
  std::atomic<int> answered = 0;
  const std::string body = R"({"verdict":"clean","indicator":"x","sources":[]})";
  // Answers every request on a connection until the client closes it.
  RawServer server([&](int fd) {
    ++connections;
    while (true) {
      std::string header;
      while (header.find("\r\n\r\n") == std::string::npos) {
        std::string more = receive(fd, 1);
        if (more.empty()) return;
        header += more;
      }
      std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body;
      if (write(fd, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) return;
      ++answered;
    }
  });
  Invocation how;
  how.args = {"--quiet", "lookup"};
  for (int i = 0; i < 55; ++i) how.args.push_back("203.0.113." + std::to_string(i));
  how.env["ULVENARK_URL"] = server.baseUrl();
  Result r = run(how);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(answered, 55);
  EXPECT_EQ(connections, 1);
}

std::string mcpError(const std::string& id, const std::string& message) {
  return R"({"error":{"code":-32000,"message":")" + message + R"("},"id":)" + id +
         R"(,"jsonrpc":"2.0"})";
}

TEST_F(AnswerReadingTest, McpTakesLoneSurrogateEscapesAsJsonAndWritesIdsAsUtf8) {
  // The service down: a message with a lone surrogate is still a message with
  // an id; an id with a byte outside UTF-8 is written with U+FFFD in its place.
  Invocation down;
  down.env["ULVENARK_URL"] = "http://127.0.0.1:1";
  down.stdinText = R"({"jsonrpc":"2.0","id":7,"method":"x","params":{"s":"cut \ud83d"}})"
                   "\n"
                   "{\"jsonrpc\":\"2.0\",\"id\":\"a\xff" "b\",\"method\":\"x\"}\n";
  down.args = {"mcp"};
  Result r = run(down);
  EXPECT_EQ(r.status, 0);
  // Relayed side by side: the answers come in either order.
  std::set<std::string> lines;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) lines.insert(line);
  EXPECT_EQ(lines, (std::set<std::string>{mcpError("7", "could not reach Ulvenark"),
                                          mcpError(R"("a\ufffdb")", "could not reach Ulvenark")}));

  // The service's answer holding a lone surrogate is passed on as it came.
  const std::string answer = R"({"jsonrpc":"2.0","id":1,"result":{"text":"cut \ud83d"}})";
  service.setReply("POST", "/mcp", Reply{.body = answer});
  Invocation ask;
  ask.stdinText = R"({"jsonrpc":"2.0","id":1,"method":"x"})";
  Result relayed = ulvenark({"mcp"}, ask);
  EXPECT_EQ(relayed.status, 0);
  EXPECT_EQ(relayed.out, answer + "\n");
}

}  // namespace
}  // namespace ulvenark::e2e
