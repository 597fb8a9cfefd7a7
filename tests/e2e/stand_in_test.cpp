#include "stand_in.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "test_indicators.h"

namespace ulvenark::standin {
namespace {

// 68 characters with the "ulv_" prefix. Tests below spoil it by dropping the first character or
// swapping the prefix.
const std::string kValidKey = "ulv_" + std::string(64, 'k');

// Everything the server sends back for `request`, read until it closes; for
// checks that httplib's client would smooth over.
std::string rawExchange(int port, const std::string& request) {
  // The request has to carry "Connection: close": the loop ends when the server closes its side,
  // and a connection kept alive would leave it waiting.
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  // A failed connection or a partial write skips the reading and gives an empty string, which the
  // callers' checks on the text then report.
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      write(sock, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    // Appends by count, so zero bytes in an answer survive; end of stream and a read error both
    // end the loop.
    for (ssize_t n; (n = read(sock, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  }
  close(sock);
  return answer;
}

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(standIn.start()); }

  // Gives a new client at each call; tests that send several requests through one keep it in a
  // variable.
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
    // A case without a key sends no header at all, which is not the same as sending an empty one.
    if (!c.key.empty()) headers.emplace("x-api-key", c.key);
    httplib::Result res = client().Get(c.target, headers);
    // Stops here when no response came, since `res` cannot be dereferenced then.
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
  // An empty content type means that the header is left out, not sent without a value.
  standIn.setReply("GET", "/api/v1/account", {.body = "{}", .contentType = ""});
  // The handler gets query and body apart and returns both, so one answer shows that each arrived.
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
  // The body follows the blank line directly, so it was not sent in chunks, whose sizes would
  // stand between the two.
  EXPECT_TRUE(account.ends_with("\r\n\r\n{}")) << account;
  EXPECT_EQ(account.find("Content-Type"), std::string::npos) << account;

  httplib::Result mcp = client().Post("/mcp?s=1", "ping", "text/plain");
  ASSERT_TRUE(mcp);
  EXPECT_EQ(mcp->status, 202);
  EXPECT_EQ(mcp->body, "s=1 ping");
}

TEST_F(StandInTest, CutMidBodySendsHalfAndClosesTheConnection) {
  // An even size makes the half exact: 5,000 of 10,000 bytes.
  standIn.setReply("GET", "/cut", {.body = std::string(10000, 'x'), .cutMidBody = true});

  std::string received;
  // Bytes are collected as they arrive, because a failed exchange leaves no response object to
  // read the partial body from.
  httplib::Result res = client().Get("/cut", [&](const char* data, std::size_t size) {
    received.append(data, size);
    return true;
  });
  // The connection ended before the body was complete, which httplib reports as a failure although
  // a status had been received.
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
  // Only a lower bound, since a busy machine may take longer. The steady clock keeps a change of
  // the system time out of the measurement.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
}

TEST_F(StandInTest, RecordsEachRequestAsSent) {
  httplib::Client c = client();
  // Sent as "X-Api-Key" and looked up below in two other spellings, because header names ignore
  // letter case.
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
  // httplib's server can add REMOTE_ADDR to the headers it passes on, and the record must hold
  // just what the client sent.
  EXPECT_FALSE(requests[0].hasHeader("remote_addr"));
  EXPECT_EQ(requests[0].body, "");

  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/api/v1/url");
  EXPECT_EQ(requests[1].query, "fresh=1");
  EXPECT_EQ(requests[1].header("content-type"), "application/json");
  EXPECT_EQ(requests[1].body, R"({"url":"http://a.example/"})");

  // A decoded "%2F" could not be told from a separator, and tests that check how ids are encoded
  // into paths would lose that difference.
  EXPECT_EQ(requests[2].path, "/api/v1/url/a%2Fb");
  EXPECT_EQ(requests[2].query, "");

  standIn.clearRequests();
  EXPECT_TRUE(standIn.requests().empty());
}

// The "verdict" member of a JSON answer, or of its one MCP text line.
std::string verdictOf(const std::string& body) {
  // Plain text search for the first match, relying on compact JSON without a blank after the
  // colon.
  std::size_t at = body.find(R"("verdict":")");
  if (at == std::string::npos) return "";
  // Steps over the 11 characters of the pattern. In {"verdict":"clean"} the match is at 1, the
  // value starts at 12 and the closing quote is at 17, which gives a length of 5.
  at += 11;
  return body.substr(at, body.find('"', at) - at);
}

TEST_F(StandInTest, EveryRouteJudgesByTheSameTestIndicators) {
  // With no polls to wait for, a submitted link is finished at once and its first answer already
  // holds a verdict.
  standIn.setScanPolls(0);
  struct Case {
    std::string indicator;
    std::string verdict;  // of a lookup and a file; a link's is "safe" where this is "clean"
    std::string mcpText;
  } cases[] = {
      {"evil.example", "malicious", "evil.example: malicious, listed by 2 of 3 threat lists"},
      {"198.51.100.7", "malicious", "198.51.100.7: malicious, listed by 2 of 3 threat lists"},
      {"a-phish.example", "malicious", "a-phish.example: malicious, listed by 2 of 3 threat lists"},
      {"ULVENARK-TEST-MALWARE", "malicious",
       "ULVENARK-TEST-MALWARE: malicious, listed by 2 of 3 threat lists"},
      {"sus.example", "suspicious", "sus.example: suspicious, listed by 1 of 2 threat lists"},
      {"unknown.example", "unknown", "unknown.example: unknown, no threat list answered"},
      {"203.0.113.9", "clean", "203.0.113.9: clean, listed by 0 of 2 threat lists"},
  };
  httplib::Client c = client();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.indicator);
    // The indicators go in unencoded, so a new one must hold no character with a meaning in a
    // query.
    httplib::Result lookup = c.Get("/api/v1/lookup?q=" + k.indicator);
    ASSERT_TRUE(lookup);
    EXPECT_EQ(verdictOf(lookup->body), k.verdict);

    httplib::Result mcp = c.Post("/mcp",
                                 R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                                 R"({"name":"lookup","arguments":{"indicator":")" +
                                     k.indicator + R"("}}})",
                                 "application/json");
    ASSERT_TRUE(mcp);
    // Compared whole, so the order of members and the wording count as much as the verdict.
    EXPECT_EQ(mcp->body, R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":")" +
                             k.mcpText + R"("}],"isError":false}})");

    // The indicator becomes the host of the link, so it has to be recognized inside a longer
    // address and not only by itself.
    httplib::Result link = c.Post("/api/v1/url", R"({"url":"https://)" + k.indicator + R"(/"})",
                                  "application/json");
    ASSERT_TRUE(link);
    // A link scan says "safe" where the other routes say "clean"; the remaining verdicts share
    // their names.
    EXPECT_EQ(verdictOf(link->body), k.verdict == "clean" ? "safe" : k.verdict);

    // Here the indicator sits behind a few leading bytes, one of them outside ASCII, so the
    // content must be searched as bytes and not read as a name.
    httplib::Result file = c.Post(
        "/api/v1/file",
        httplib::MultipartFormDataItems{
            {"file", "MZ\x90 " + k.indicator, "a.exe", "application/octet-stream"}});
    ASSERT_TRUE(file);
    EXPECT_EQ(verdictOf(file->body), k.verdict);
  }
}

TEST_F(StandInTest, TestKeysAreRefusedOnEveryRoute) {
  const std::string badKey = R"({"error":"That key is not valid.","code":"bad_key"})";
  const std::string limit = R"({"error":"No scans left today.","code":"limit"})";
  // Plain routes answer with an error object, while "/mcp" wraps the same text in JSON-RPC: -32001
  // for a refused key, -32002 for a used-up one. The id comes back with its type kept, the number
  // 7 or the text "a". The limited key still gets a 200 on the account route, with nothing
  // remaining.
  struct Case {
    std::string key;
    std::string method, target, body;
    int status;
    std::string answer;
  } cases[] = {
      {refusedKey(), "GET", "/api/v1/lookup?q=a.example", "", 401, badKey},
      {refusedKey(), "POST", "/api/v1/url", R"({"url":"https://a.example/"})", 401, badKey},
      {refusedKey(), "GET", "/api/v1/account", "", 401, badKey},
      {refusedKey(), "POST", "/mcp", R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})", 401,
       R"({"jsonrpc":"2.0","id":7,"error":{"code":-32001,"message":"That key is not valid."}})"},
      {"<your key>", "POST", "/mcp", R"({"jsonrpc":"2.0","id":"a","method":"ping"})", 401,
       R"({"jsonrpc":"2.0","id":"a","error":{"code":-32001,"message":"That key is not valid."}})"},
      {limitedKey(), "GET", "/api/v1/lookup?q=a.example", "", 429, limit},
      {limitedKey(), "POST", "/api/v1/logs/analyze", R"({"logs":[]})", 429, limit},
      {limitedKey(), "POST", "/mcp", R"({"jsonrpc":"2.0","id":2,"method":"ping"})", 429,
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32002,"message":"No scans left today."}})"},
      {limitedKey(), "GET", "/api/v1/account", "", 200,
       R"({"plan":"free","remaining":0,"daily_limit":50,"credits":0})"},
      {kValidKey, "POST", "/mcp", R"({"jsonrpc":"2.0","id":3,"method":"ping"})", 200,
       R"({"jsonrpc":"2.0","id":3,"result":{}})"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key + " " + k.target);
    httplib::Headers headers{{"x-api-key", k.key}};
    // Any method but GET is sent as a POST, so a new case with another method needs a branch of
    // its own.
    httplib::Result res = k.method == "GET"
                              ? client().Get(k.target, headers)
                              : client().Post(k.target, headers, k.body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status);
    EXPECT_EQ(res->body, k.answer);
  }
}

TEST_F(StandInTest, ALinkScannedBeforeGivesThatScanUnlessFresh) {
  httplib::Client c = client();
  // Returns an empty string when the exchange fails, so the comparison fails and does not crash.
  // The link is pasted into JSON as is and must hold no quotes or backslashes.
  auto submit = [&](const std::string& link, bool fresh) {
    httplib::Result res =
        c.Post("/api/v1/url", R"({"url":")" + link + R"(","fresh":)" + (fresh ? "true" : "false") + "}",
               "application/json");
    return res ? res->body : "";
  };
  EXPECT_EQ(submit("https://a.example/", false), R"({"status":"running","id":"scan-1"})");
  // Polls, not time, move a scan forward, and by default the second one finishes it. Both calls
  // are needed for the "done" below.
  ASSERT_TRUE(c.Get("/api/v1/url/scan-1"));
  ASSERT_TRUE(c.Get("/api/v1/url/scan-1"));
  // Finished now: the same link gives the same scan at once.
  std::string again = submit("https://a.example/", false);
  EXPECT_TRUE(again.starts_with(R"({"status":"done","id":"scan-1",)")) << again;
  // Asking for a fresh scan opens a new one even though "scan-1" is finished; the other link then
  // takes the next number.
  EXPECT_EQ(submit("https://a.example/", true), R"({"status":"running","id":"scan-2"})");
  EXPECT_EQ(submit("https://b.example/", false), R"({"status":"running","id":"scan-3"})");
  // The fresh scan is now the one a repeat gives.
  EXPECT_EQ(submit("https://a.example/", false), R"({"status":"running","id":"scan-2"})");
}

TEST_F(StandInTest, LogsBeyondTheTwelfthAreNotRead) {
  const std::string quiet = R"({"name":"quiet.log","text":"x\n"})";
  // The adjacent raw strings join into one. Their \" and \n are JSON escapes, which the server
  // decodes into one line of an access log.
  const std::string attack =
      R"({"name":"attack.log","text":"198.51.100.7 - - [12/May/2025:10:01:05 +0000] )"
      R"(\"GET /item?id=1%27%20or%201=1 HTTP/1.1\" 500 0 \"-\" \"sqlmap/1.7\"\n"})";
  struct Case {
    // Counted from 0, so 11 is the twelfth log, the last one read, and 12 is the thirteenth.
    int attackAt;  // of 13 logs
    bool found;
  } cases[] = {{0, true}, {11, true}, {12, false}};
  for (Case c : cases) {
    SCOPED_TRACE(c.attackAt);
    std::string logs;
    // Builds the list by hand, with a comma before every entry but the first.
    for (int i = 0; i < 13; ++i) logs += (i == 0 ? "" : ",") + (i == c.attackAt ? attack : quiet);
    httplib::Result res =
        client().Post("/api/v1/logs/analyze", R"({"logs":[)" + logs + "]}", "application/json");
    ASSERT_TRUE(res);
    // 13 logs are sent in each case, yet the answer must count 12.
    EXPECT_NE(res->body.find("in 12 logs"), std::string::npos) << res->body;
    // A log's name turns up in the answer only when its content was read and judged, so its
    // presence tells on which side of the cut it fell.
    EXPECT_EQ(res->body.find("attack.log") != std::string::npos, c.found) << res->body;
  }
}

// The installed program's standard output and exit status for `arguments`.
std::pair<std::string, int> standInProgram(const std::string& arguments) {
  // The text goes through a shell, which splits it into arguments, so pass fixed strings only.
  // Error output is thrown away, which keeps `out` to standard output.
  FILE* pipe = popen((std::string(ULVENARK_STAND_IN) + " " + arguments + " 2>/dev/null").c_str(), "r");
  std::string out;
  char buffer[4096];
  // Read to the end before pclose, so that a long output cannot fill the pipe and leave the
  // program stuck while it is waited for.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int status = pclose(pipe);
  // A program ended by a signal has no exit status; -1 cannot be mistaken for one, as those run
  // from 0 to 255.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Uses TEST without the fixture, because the program only prints and exits and no server is
// needed.
TEST(StandInProgram, HelpTellsTheOptionsTestIndicatorsAndKeys) {
  auto [help, status] = standInProgram("--help");
  EXPECT_EQ(status, 0);
  std::vector<std::string> told = {"--port N", "--background", "--scan-polls N", "--answer PATH FILE",
                                   "--tls CERT KEY", "--help", refusedKey(), limitedKey()};
  // Taken from the table that the tests share, so an indicator added there has to appear in the
  // help as well.
  for (const TestIndicator& indicator : kTestIndicators) told.emplace_back(indicator.text);
  for (const std::string& text : told) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }

  auto [usage, wrongStatus] = standInProgram("--no-such-option");
  // An unknown option is told by the exit status alone here, and standard output stays empty so
  // that a script reading it gets no stray text.
  EXPECT_EQ(wrongStatus, 2);
  EXPECT_EQ(usage, "");
}

TEST_F(StandInTest, StartFailsOnAPortInUse) {
  StandIn second;
  // Some socket options let two servers share one port, and requests could then reach either of
  // them; start() must report failure instead.
  EXPECT_FALSE(second.start(standIn.port()));
}

}  // namespace
}  // namespace ulvenark::standin
