#include "stand_in.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace ulvenark::standin {
namespace {

const std::string kValidKey = "ulv_" + std::string(64, 'k');

// Everything the server sends back for `request`, read until it closes; for
// checks that httplib's client would smooth over.
std::string rawExchange(int port, const std::string& request) {
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      write(sock, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = read(sock, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  }
  close(sock);
  return answer;
}

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(standIn.start()); }

  httplib::Client client() const { return httplib::Client("127.0.0.1", standIn.port()); }

  StandIn standIn;
};

TEST_F(StandInTest, DefaultRoutesAnswerLikeTheService) {
  struct Case {
    std::string target;
    std::string key;  // empty: no x-api-key header
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/api/v1/email?q=someone%40mailinator.example", "", 200,
       R"({"domain":"mailinator.example","disposable":true})"},
      {"/api/v1/email?q=a%40b%40trashbox.example", kValidKey, 200,
       R"({"domain":"trashbox.example","disposable":true})"},
      {"/api/v1/email?q=example.org", "", 200, R"({"domain":"example.org","disposable":false})"},
      {"/api/v1/email?q=%22odd%5C%22.example", "", 200,
       R"({"domain":"\"odd\\\".example","disposable":false})"},
      {"/api/v1/email", "", 400,
       R"({"error":"missing parameter","keys":["q"],"code":"bad_request"})"},
      {"/api/v1/account", "", 200,
       R"({"plan":"anonymous","remaining":1,"daily_limit":1,"credits":0})"},
      {"/api/v1/account", kValidKey, 200,
       R"({"plan":"free","remaining":40,"daily_limit":50,"credits":0})"},
      {"/api/v1/account", kValidKey.substr(1), 401,
       R"({"error":"That key is not valid.","code":"bad_key"})"},
      {"/api/v1/email?q=x.example", "abc_" + kValidKey.substr(4), 401,
       R"({"error":"That key is not valid.","code":"bad_key"})"},
      {"/api/v1/nowhere", "", 404, R"({"error":"no such route","code":"not_found"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " key " + c.key);
    httplib::Headers headers;
    if (!c.key.empty()) headers.emplace("x-api-key", c.key);
    httplib::Result res = client().Get(c.target, headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.body);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  }
}

TEST_F(StandInTest, OverridesReplaceTheAnswer) {
  standIn.setReply("GET", "/api/v1/email",
                   {.status = 429,
                    .body = "<p>busy</p>",
                    .contentType = "text/html",
                    .headers = {{"Retry-After", "7"}}});
  standIn.setReply("GET", "/api/v1/account", {.body = "{}", .contentType = ""});
  standIn.setHandler("POST", "/mcp", [](const ReceivedRequest& request) {
    return Reply{.status = 202, .body = request.query + " " + request.body};
  });

  httplib::Result email = client().Get("/api/v1/email?q=x.example");
  ASSERT_TRUE(email);
  EXPECT_EQ(email->status, 429);
  EXPECT_EQ(email->body, "<p>busy</p>");
  EXPECT_EQ(email->get_header_value("Content-Type"), "text/html");
  EXPECT_EQ(email->get_header_value("Retry-After"), "7");

  std::string account = rawExchange(
      standIn.port(), "GET /api/v1/account HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(account.ends_with("\r\n\r\n{}")) << account;
  EXPECT_EQ(account.find("Content-Type"), std::string::npos) << account;

  httplib::Result mcp = client().Post("/mcp?s=1", "ping", "text/plain");
  ASSERT_TRUE(mcp);
  EXPECT_EQ(mcp->status, 202);
  EXPECT_EQ(mcp->body, "s=1 ping");
}

TEST_F(StandInTest, CutMidBodySendsHalfAndClosesTheConnection) {
  standIn.setReply("GET", "/cut", {.body = std::string(10000, 'x'), .cutMidBody = true});

  std::string received;
  httplib::Result res = client().Get("/cut", [&](const char* data, std::size_t size) {
    received.append(data, size);
    return true;
  });
  EXPECT_FALSE(res);
  EXPECT_EQ(received, std::string(5000, 'x'));
  // The server itself carries on.
  EXPECT_TRUE(client().Get("/api/v1/account"));
}

TEST_F(StandInTest, DelayHoldsTheAnswerBack) {
  standIn.setReply("GET", "/slow", {.body = "{}", .delay = std::chrono::milliseconds(300)});

  auto started = std::chrono::steady_clock::now();
  httplib::Result res = client().Get("/slow");
  ASSERT_TRUE(res);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST_F(StandInTest, RecordsEachRequestAsSent) {
  httplib::Client c = client();
  ASSERT_TRUE(c.Get("/api/v1/email?q=a%40b.example", {{"X-Api-Key", kValidKey}}));
  ASSERT_TRUE(c.Post("/api/v1/url?fresh=1", R"({"url":"http://a.example/"})", "application/json"));
  ASSERT_TRUE(c.Get("/api/v1/url/a%2Fb"));

  std::vector<ReceivedRequest> requests = standIn.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/v1/email");
  EXPECT_EQ(requests[0].query, "q=a%40b.example");
  EXPECT_EQ(requests[0].headers.count("x-api-key"), 1u);
  EXPECT_EQ(requests[0].header("X-API-KEY"), kValidKey);
  EXPECT_FALSE(requests[0].hasHeader("remote_addr"));
  EXPECT_EQ(requests[0].body, "");

  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/api/v1/url");
  EXPECT_EQ(requests[1].query, "fresh=1");
  EXPECT_EQ(requests[1].header("content-type"), "application/json");
  EXPECT_EQ(requests[1].body, R"({"url":"http://a.example/"})");

  EXPECT_EQ(requests[2].path, "/api/v1/url/a%2Fb");
  EXPECT_EQ(requests[2].query, "");

  standIn.clearRequests();
  EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(StandInTest, StartFailsOnAPortInUse) {
  StandIn second;
  EXPECT_FALSE(second.start(standIn.port()));
}

}  // namespace
}  // namespace ulvenark::standin
