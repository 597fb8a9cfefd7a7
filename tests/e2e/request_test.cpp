#include "client/request.h"
#include "bridge/relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "scoped_env.h"
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "stand_in.h"

namespace ulvenark {
namespace {

using standin::Reply;
using standin::StandIn;

// 64 MiB, that is 64 * 1024 * 1024 bytes: the most the client reads of one answer.
constexpr std::size_t kLimit = 67'108'864;

// Loopback must be reached directly, whatever proxies the machine names.
class NoProxies : public ::testing::Environment {
 public:
  void SetUp() override {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "HTTP_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      unsetenv(name);
    }
  }
};
// The initializer runs before main, so the environment is registered by the time the tests start,
// and its SetUp runs once ahead of them all. googletest takes ownership of the object and deletes
// it. The pointer exists only to make the registration happen.
[[maybe_unused]] ::testing::Environment* const kNoProxies =
    ::testing::AddGlobalTestEnvironment(new NoProxies);

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
  // With the port left at 0, bind lets the kernel pick a free one and getsockname reads back
  // which. The socket never listens, and closing it gives the port up, so a connection there is
  // refused as long as no other process takes the port in the meantime.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// A streamed body: hands out at most one piece per read, then ends, or fails
// with `failure` once the pieces are out.
class Pieces final : public BodySource {
 public:
  Pieces(std::vector<std::string> pieces, std::optional<std::string> failure)
      : pieces_(std::move(pieces)), failure_(std::move(failure)) {}

  // A piece longer than `cap` is handed out over several reads: its front is erased each time and
  // next_ moves on only once it is empty. With a cap of 16,384, a piece of 100,000 bytes takes
  // seven reads, the last of 1,696. Pieces must not be empty strings, since a read of one would
  // return 0, the same as the end. Once the pieces are out, each further read gives the same end
  // or failure.
  Expected<std::size_t> read(char* buf, std::size_t cap) override {
    if (next_ == pieces_.size()) {
      if (failure_) return Error(*failure_);
      return std::size_t{0};
    }
    std::string& piece = pieces_[next_];
    std::size_t n = std::min(cap, piece.size());
    std::copy_n(piece.data(), n, buf);
    piece.erase(0, n);
    if (piece.empty()) ++next_;
    return n;
  }

 private:
  std::vector<std::string> pieces_;
  std::optional<std::string> failure_;
  std::size_t next_ = 0;
};

// A stand-in service, no API key anywhere (an empty configuration folder), and
// one HTTP client.
class RequestTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(standIn.start()); }

  Api api() { return Api(http, standIn.baseUrl()); }
  // Uses EXPECT because googletest's ASSERT macros need a function returning void. If nothing
  // came, the caller gets a blank request, so its own checks fail instead of front() being called
  // on an empty vector.
  standin::ReceivedRequest onlyRequest() {
    std::vector<standin::ReceivedRequest> received = standIn.requests();
    EXPECT_EQ(received.size(), 1u);
    return received.empty() ? standin::ReceivedRequest{} : received.front();
  }

  // Members are built in the order declared, so the folder has to stand before xdg, which takes
  // its path.
  e2e::TempDir config;
  ScopedEnv xdg{"XDG_CONFIG_HOME", config.path()};
  ScopedEnv apiKey{"ULVENARK_API_KEY", std::nullopt};
  StandIn standIn;
  HttpClient http;
};

TEST_F(RequestTest, GetSendsTheQueryAndTheProgramsHeaders) {
  standIn.setReply("GET", "/api/v1/lookup", {.body = R"({"verdict":"clean"})"});
  // The space and line feed around the key must be gone from the header, which is expected to be
  // exactly "ulv_key".
  setenv("ULVENARK_API_KEY", " ulv_key\n", 1);

  // The value holds the two characters that matter in a query: the space goes out as "+" and the
  // "&" as "%26", so it cannot start a second parameter.
  Expected<DecodedAnswer> answer = api().get("/lookup", {{"q", {"a b&c"}}});

  ASSERT_TRUE(answer) << answer.error().message();
  EXPECT_EQ(answer.value()["verdict"].text(), "clean");
  standin::ReceivedRequest r = onlyRequest();
  EXPECT_EQ(r.method, "GET");
  EXPECT_EQ(r.path, "/api/v1/lookup");
  EXPECT_EQ(r.query, "q=a+b%26c");
  EXPECT_EQ(r.header("User-Agent"), "ulvenark-cli/1.1.0 (linux)");
  EXPECT_EQ(r.header("x-api-key"), "ulv_key");
  EXPECT_FALSE(r.hasHeader("Content-Type"));
  EXPECT_FALSE(r.hasHeader("Accept"));
  EXPECT_EQ(r.body, "");
}

TEST_F(RequestTest, KeyHeaderOnlyWithAKeyAskedForEveryRequest) {
  standIn.setReply("GET", "/api/v1/account", {.body = "{}"});
  ASSERT_TRUE(api().get("/account"));
  // The key file appears between two requests on the same HttpClient, so the second carries the
  // key only if it is looked up again and not remembered as missing.
  config.write("ulvenark/key", "ulv_from_file\n");
  ASSERT_TRUE(api().get("/account"));

  std::vector<standin::ReceivedRequest> received = standIn.requests();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_FALSE(received[0].hasHeader("x-api-key"));
  EXPECT_EQ(received[0].query, "");
  EXPECT_EQ(received[1].header("x-api-key"), "ulv_from_file");
}

TEST_F(RequestTest, PostSendsCompactJsonWithHtmlEscapedAndItsLength) {
  standIn.setReply("POST", "/api/v1/url", {.body = R"({"status":"running"})"});
  // "url" is given before "fresh", but the body expected below has the names in alphabetical
  // order.
  Value object =
      Value::object({{"url", Value::string("<a href='x'>&")}, {"fresh", Value::boolean(true)}});

  ASSERT_TRUE(api().post("/url", object));

  standin::ReceivedRequest r = onlyRequest();
  // In a raw string the backslashes stand for themselves, so each escape is six bytes on the wire
  // and the body is 51 bytes long. Only <, > and & are escaped; the single quotes stay.
  const std::string body = R"({"fresh":true,"url":"\u003ca href='x'\u003e\u0026"})";
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/api/v1/url");
  EXPECT_EQ(r.body, body);
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("Content-Length"), std::to_string(body.size()));
  EXPECT_FALSE(r.hasHeader("Transfer-Encoding"));
  EXPECT_FALSE(r.hasHeader("Expect"));
  EXPECT_FALSE(r.hasHeader("Accept"));
}

// The length of a streamed body is not known when the headers go out, so it must be sent chunked,
// and HTTP does not allow Content-Length beside that. An Expect header would have the client wait
// for a go-ahead before the body.
TEST_F(RequestTest, StreamedBodyGoesOutChunkedWithoutWaitingForContinue) {
  standIn.setReply("POST", "/api/v1/file", {.body = "{}"});
  Pieces body({"first ", std::string(100'000, 'x'), " last"}, std::nullopt);

  Expected<DecodedAnswer> answer = api().send("POST", "/file", "text/plain", &body);
  ASSERT_TRUE(answer) << answer.error().message();

  standin::ReceivedRequest r = onlyRequest();
  // Compared with EXPECT_TRUE so that a failure prints the size received and not 100,011 bytes of
  // text.
  EXPECT_TRUE(r.body == "first " + std::string(100'000, 'x') + " last") << r.body.size();
  EXPECT_EQ(r.header("Content-Type"), "text/plain");
  EXPECT_EQ(r.header("Transfer-Encoding"), "chunked");
  EXPECT_FALSE(r.hasHeader("Content-Length"));
  EXPECT_FALSE(r.hasHeader("Expect"));
}

// The source fails on its second read, after "first " was handed out. The error must carry the
// source's own text twice: at the end of the message, and alone as the cause.
TEST_F(RequestTest, BodyReadFailureIsTheCause) {
  Pieces body({"first "}, "Input/output error");

  Expected<DecodedAnswer> answer = api().send("POST", "/file", "text/plain", &body);

  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(),
            "could not reach " + standIn.baseUrl() + ": Input/output error");
  ASSERT_NE(answer.error().cause(), nullptr);
  EXPECT_EQ(answer.error().cause()->message(), "Input/output error");
}

TEST_F(RequestTest, BaseAddressAndPathAreUsedAsGiven) {
  // Tidying the path would turn it into /prefix/api/v1/x%2Fy, and decoding it would add a slash.
  // Either way the request would miss this route.
  standIn.setReply("GET", "/prefix/api/v1/url/../x%2Fy", {.body = "{}"});

  ASSERT_TRUE(Api(http, standIn.baseUrl() + "/prefix").get("/url/../x%2Fy"));

  EXPECT_EQ(onlyRequest().path, "/prefix/api/v1/url/../x%2Fy");
}

TEST_F(RequestTest, UnreachableServiceNamesTheBaseAddressAndTheCause) {
  int port = closedPort();
  std::string base = "http://127.0.0.1:" + std::to_string(port);

  Expected<DecodedAnswer> answer = Api(http, base).get("/account");

  ASSERT_FALSE(answer);
  const Error& error = answer.error();
  ASSERT_NE(error.cause(), nullptr);
  std::string cause = error.cause()->message();
  // rfind with position 0 can match only at the start, so this tests for a prefix. The rest of the
  // cause is left open here, but the full message must repeat it word for word.
  EXPECT_EQ(cause.rfind("Failed to connect to 127.0.0.1 port " + std::to_string(port), 0), 0u)
      << cause;
  EXPECT_EQ(error.message(), "could not reach " + base + ": " + cause);
  EXPECT_FALSE(error.isApi());
}

// An address no request can be formed on is told before any is tried, the
// same way for requests and the relay, naming where it came from.
TEST_F(RequestTest, WrongBaseAddressesAreNamedWithWhatIsWrong) {
  struct Case {
    std::string base;
    std::string message;
  };
  const Case cases[] = {
      {"127.0.0.1:8787", R"(ULVENARK_URL "127.0.0.1:8787" needs http:// or https://)"},
      {"localhost", R"(ULVENARK_URL "localhost" needs http:// or https://)"},
      {"", R"(ULVENARK_URL "" needs http:// or https://)"},
      {"ftp://127.0.0.1:1", R"(ULVENARK_URL "ftp://127.0.0.1:1" needs http:// or https://)"},
      {"httpx://127.0.0.1:1", R"(ULVENARK_URL "httpx://127.0.0.1:1" needs http:// or https://)"},
      {"http:/127.0.0.1:1", R"(ULVENARK_URL "http:/127.0.0.1:1" needs http:// or https://)"},
      {"http://", R"(ULVENARK_URL "http://" is not a valid address: No host part in the URL)"},
      {"https://:8787", R"(ULVENARK_URL "https://:8787" is not a valid address: No host part in the URL)"},
      {"http://[::1", R"(ULVENARK_URL "http://[::1" is not a valid address: Bad IPv6 address)"},
      {"http://127.0.0.1:99999",
       R"(ULVENARK_URL "http://127.0.0.1:99999" is not a valid address: Port number was not a decimal number between 0 and 65535)"},
      {"http://exa mple", R"(ULVENARK_URL "http://exa mple" is not a valid address: Bad hostname)"},
      {"\x1b]52;c;eA==\x07x", "ULVENARK_URL \"]52;c;eA==x\" needs http:// or https://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    Expected<DecodedAnswer> answer = Api(http, c.base).get("/account");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), c.message);
    // No cause is attached, unlike for a failed connection, because nothing was tried.
    EXPECT_EQ(answer.error().cause(), nullptr);

    AnswerQueue answers(1);
    std::optional<Error> relayed = relay(http, c.base, R"({"id":1})", answers);
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->message(), c.message);
  }
  // Letter case does not matter in a scheme.
  standIn.setReply("GET", "/api/v1/account", {.body = "{}"});
  std::string base = standIn.baseUrl();
  EXPECT_TRUE(Api(http, "HTTP" + base.substr(4)).get("/account"));
  EXPECT_EQ(onlyRequest().path, "/api/v1/account");
}

// The line for each argument keeps its place and form; nothing is sent.
TEST_F(RequestTest, WrongBaseAddressEndsEachCheckWithItsLine) {
  e2e::Invocation how;
  how.args = {"lookup", "203.0.113.9", "a.example"};
  // The slash at the end does not show in the address the messages quote.
  how.env["ULVENARK_URL"] = "127.0.0.1:8787/";
  e2e::Result r = e2e::run(how);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  const std::string wrong = R"(ULVENARK_URL "127.0.0.1:8787" needs http:// or https://)";
  EXPECT_EQ(r.err, "203.0.113.9: " + wrong + "\na.example: " + wrong + "\n");
}

// The break sits inside the key, so trimming the ends does not remove it. Sent as it is, it would
// end the header line and make the rest a header of its own, so the request must fail before
// anything reaches the service.
TEST_F(RequestTest, LineBreakInTheKeyFormsNoRequest) {
  setenv("ULVENARK_API_KEY", "ulv_a\r\nX-Injected: 1", 1);

  Expected<DecodedAnswer> answer = api().get("/account");

  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(), "invalid value in header \"x-api-key\"");
  EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(RequestTest, AnswersThatAreNotOneObjectNameTheStatus) {
  struct Case {
    const char* name;
    Reply reply;
    std::string message;  // also the start of the expected error
  };
  const std::string busy = ", try again in a minute";
  // The status does not decide these: a 200 with a list fails just as a 500 with a page does. In
  // the case cut mid-body the scripted text is a complete object, but the connection breaks before
  // all of it arrives.
  const Case cases[] = {
      {"HTML page",
       {.status = 500, .body = "<h1>oops</h1>", .contentType = "text/html"},
       "the server answered 500" + busy},
      {"empty 204",
       {.status = 204, .body = "", .contentType = ""},
       "the server answered 204" + busy},
      {"white space", {.body = " \n"}, "the server answered 200" + busy},
      {"JSON list", {.body = R"([{"a":1}])"}, "the server answered 200" + busy},
      {"JSON text", {.status = 400, .body = R"("bad")"}, "the server answered 400" + busy},
      {"cut JSON", {.body = R"({"a":"bcd)"}, "the server answered 200" + busy},
      {"connection cut mid-body",
       {.body = R"({"verdict":"clean","score":"12"})", .cutMidBody = true},
       "the server answered 200" + busy},
      {"redirect not followed",
       {.status = 301,
        .body = "<a href=/api/v1/moved>moved</a>",
        .contentType = "text/html",
        .headers = {{"Location", "/api/v1/moved"}}},
       "the server answered 301" + busy},
  };
  // A good answer waits at the redirect's target, so a client that followed it would succeed and
  // fail the test. The loop over the paths at the end checks the same from the service's side.
  standIn.setReply("GET", "/api/v1/moved", {.body = "{}"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standIn.setReply("GET", "/api/v1/account", c.reply);
    Expected<DecodedAnswer> answer = api().get("/account");
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), c.message);
    // isApi tells the service's own errors from answers that could not be understood; the next
    // test covers the other side.
    EXPECT_FALSE(answer.error().isApi());
  }
  for (const standin::ReceivedRequest& r : standIn.requests()) EXPECT_EQ(r.path, "/api/v1/account");
}

TEST_F(RequestTest, ErrorStatusWithAnObjectIsTheServicesError) {
  struct Case {
    int status;
    std::string body;
    std::string msg;
    std::string code;
  };
  // The message is the "error" text followed by the keys in brackets: "Missing:" and ["q"] give
  // "Missing: [q]". Without an "error" the space before the bracket remains, as in " [a b]". A
  // line feed becomes a space. An empty object and null still count as the service's error, with
  // empty message and code, and so does an object sent with a 302.
  const Case cases[] = {
      {401, R"({"error":"Bad key.","code":"bad_key"})", "Bad key.", "bad_key"},
      {400, R"({"keys":["a","b"]})", " [a b]", ""},
      {400, R"({"error":"Missing:","keys":["q"],"code":"bad_request"})", "Missing: [q]",
       "bad_request"},
      {429, R"({"error":"line one\nline two","code":"limit"})", "line one line two", "limit"},
      {418, "{}", "", ""},
      {500, "null", "", ""},
      {302, R"({"error":"moved"})", "moved", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    standIn.setReply("GET", "/api/v1/account", {.status = c.status, .body = c.body});
    Expected<DecodedAnswer> answer = api().get("/account");
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().isApi());
    EXPECT_EQ(answer.error().message(), c.msg);
    EXPECT_EQ(answer.error().code(), c.code);
  }
}

TEST_F(RequestTest, SuccessIsTheFirstValueOfTheBody) {
  struct Case {
    Reply reply;
    std::string plan;  // empty: the answer is absent
  };
  // Decoding stops after the first complete value, so neither the junk nor the second object
  // matters, and the content type is not looked at. A null succeeds but counts as absent.
  const Case cases[] = {
      {{.body = "null"}, ""},
      {{.body = " {\"plan\":\"free\"} trailing junk [", .contentType = "text/plain"}, "free"},
      {{.status = 201, .body = R"({"plan":"team"}{"plan":"other"})"}, "team"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.body);
    standIn.setReply("GET", "/api/v1/account", c.reply);
    Expected<DecodedAnswer> answer = api().get("/account");
    ASSERT_TRUE(answer) << answer.error().message();
    EXPECT_EQ(answer.value().isAbsent(), c.plan.empty());
    // Also holds for the absent answer, where looking up a name gives empty text.
    EXPECT_EQ(answer.value()["plan"].text(), c.plan);
  }
}

TEST_F(RequestTest, ExchangesRunSideBySide) {
  standIn.setHandler("GET", "/api/v1/lookup", [](const standin::ReceivedRequest& r) {
    return Reply{.body = "{\"echo\":\"" + r.query + "\"}"};
  });
  // All threads share this one Api and the HttpClient beneath it, which is the point of the test.
  Api shared = api();
  // Four tasks, not eight: the stand-in's listen backlog of 5 would hold a
  // sixth simultaneous new connection back for a second.
  constexpr int kTasks = 4;
  constexpr int kEach = 25;
  // Each task appends only to its own vector, so no lock is needed.
  std::vector<std::string> echoes[kTasks];
  {
    // The block ends the threads' lifetime: a jthread joins when destroyed, so all echoes are in
    // place before they are compared.
    std::vector<std::jthread> tasks;
    for (int task = 0; task < kTasks; ++task) {
      // `task` is captured by value because the loop changes it while the threads run.
      tasks.emplace_back([&, task] {
        for (int i = 0; i < kEach; ++i) {
          // Multiplying by 100 keeps the numbers of different tasks apart, as each sends only 25:
          // task 3 uses 300 to 324. An answer delivered to the wrong caller therefore shows up as
          // a mismatch.
          Expected<DecodedAnswer> answer =
              shared.get("/lookup", {{"q", {std::to_string(task * 100 + i)}}});
          // A failure is stored as its message, so the comparison shows the reason and the vector
          // still gets one entry per request.
          echoes[task].push_back(answer ? answer.value()["echo"].text() : answer.error().message());
        }
      });
    }
  }
  for (int task = 0; task < kTasks; ++task) {
    for (int i = 0; i < kEach; ++i)
      EXPECT_EQ(echoes[task][i], "q=" + std::to_string(task * 100 + i));
  }
}

TEST_F(RequestTest, OnlyTheFirst64MiBOfAnAnswerAreRead) {
  // An object that ends on the last byte allowed, then more bytes than allowed.
  const std::string opening = R"({"a":")";
  // The opening takes 6 bytes and the closing quote and brace 2, so kLimit - 8 filler bytes make
  // the object exactly kLimit long.
  std::string fits = opening + std::string(kLimit - opening.size() - 2, 'x') + "\"}";
  ASSERT_EQ(fits.size(), kLimit);
  // The 1,000 spaces lie beyond the limit. The answer still decodes because the object is complete
  // before the cut.
  standIn.setReply("GET", "/api/v1/account", {.body = fits + std::string(1000, ' ')});
  EXPECT_TRUE(api().get("/account"));

  // One byte longer, and it no longer ends within the limit.
  fits.insert(opening.size(), "x");
  // Now the closing brace is byte kLimit + 1 and is not read, so the object stays open and is
  // reported like any other cut JSON.
  standIn.setReply("GET", "/api/v1/account", {.body = fits});
  Expected<DecodedAnswer> tooLong = api().get("/account");
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.error().message(), "the server answered 200, try again in a minute");
}

}  // namespace
}  // namespace ulvenark
