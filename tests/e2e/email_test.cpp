#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

const std::string kKey = "ulv_" + std::string(64, 'k');

using EmailTest = ServiceTest;

TEST_F(EmailTest, SendsTheQueryWithUserAgentAndNoKeyHeaderWithoutKey) {
  Result r = ulvenark({"email", "a@b.example"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "NOT DISPOSABLE  b.example\n");
  EXPECT_EQ(r.err, "");
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/v1/email");
  // The at sign must arrive percent-encoded, as %40.
  EXPECT_EQ(requests[0].query, "q=a%40b.example");
  EXPECT_EQ(requests[0].header("user-agent"), "ulvenark-cli/1.1.0 (" + programSystem() + ")");
  EXPECT_FALSE(requests[0].hasHeader("x-api-key"));
  EXPECT_FALSE(requests[0].hasHeader("content-type"));
}

TEST_F(EmailTest, KeyComesFromEnvironmentOrKeyFile) {
  TempDir home;
  // Blanks and CRLF line ends surround the key on purpose: the header must carry the bare key.
  home.write(".config/ulvenark/key", "\r\n  " + kKey + "\r\n\r\n");
  const std::string other = "ulv_" + std::string(64, 'e');
  // Each row gives the environment, the home folder and the key expected in the header. The
  // variable wins over the file, as the fourth row shows, but one that holds only white space
  // counts as unset, so the last row falls back to the file.
  struct Case {
    std::map<std::string, std::string> env;
    std::string homeDir;
    std::string sent;  // empty: no header
  } cases[] = {
      {{}, "", ""},
      {{{"ULVENARK_API_KEY", "  " + kKey + "\n"}}, "", kKey},
      {{}, home.path(), kKey},
      {{{"ULVENARK_API_KEY", other}}, home.path(), other},
      {{{"ULVENARK_API_KEY", " \t "}}, home.path(), kKey},
  };
  for (const Case& c : cases) {
    // Without this the requests of earlier rows would still be listed and the count of one would
    // fail.
    service.clearRequests();
    Invocation how;
    how.env = c.env;
    how.home = c.homeDir;
    Result r = ulvenark({"email", "x@y.example"}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("x-api-key"), c.sent);
    EXPECT_EQ(requests[0].hasHeader("x-api-key"), !c.sent.empty());
  }
}

// Slashes at the end of the base address must not double up in the path. In the query a space
// becomes a plus sign, and "&" becomes %26, as it would otherwise start a second parameter.
TEST_F(EmailTest, QueryEncodingAndTrailingSlashes) {
  Invocation how;
  how.env["ULVENARK_URL"] = service.baseUrl() + "//";
  Result r = ulvenark({"email", "a b&c"}, how);
  EXPECT_EQ(r.status, 0) << r.err;
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/v1/email");
  EXPECT_EQ(requests[0].query, "q=a+b%26c");
}

TEST_F(EmailTest, SeveralArgumentsWorstStatusAndErrorsOnStandardError) {
  // Four kinds of answer: an error page that is not JSON gives a general message, a JSON error
  // shows its own text with the line feed turned into a space, "trash" is disposable, and "ok"
  // carries the string "true", which must not count as the boolean.
  service.setHandler("GET", "/api/v1/email", [](const standin::ReceivedRequest& req) {
    if (req.query == "q=broken") return standin::Reply{.status = 500, .body = "<html>oops</html>", .contentType = "text/html"};
    if (req.query == "q=gone") return standin::Reply{.status = 404, .body = R"({"error":"No such\ndomain.","code":"not_found"})"};
    bool disposable = req.query == "q=trash";
    return standin::Reply{.body = std::string(R"({"domain":"d.example","disposable":)") +
                                  (disposable ? "true" : "\"true\"") + "}"};
  });
  // A failed lookup does not stop the ones after it, and its status 2 outranks the 1 that "trash"
  // gives. The blank line stands between verdicts only; failures add none to standard output.
  Result r = ulvenark({"email", "ok", "broken", "trash", "gone"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "NOT DISPOSABLE  d.example\n\nDISPOSABLE  d.example\n");
  EXPECT_EQ(r.err,
            "broken: the server answered 500, try again in a minute\n"
            "gone: No such domain.\n");

  // Quiet drops the blank line but keeps the verdicts, and with no failure the worst status is 1.
  Result quiet = ulvenark({"-q", "email", "ok", "trash"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "NOT DISPOSABLE  d.example\nDISPOSABLE  d.example\n");
}

// These two codes would meet every further argument as well, so the run ends at the first:
// b.example is never asked about, which the single recorded request shows.
TEST_F(EmailTest, BadKeyAndLimitStopTheRun) {
  for (std::string code : {"bad_key", "limit"}) {
    service.clearRequests();
    service.setReply("GET", "/api/v1/email",
                     {.status = code == "limit" ? 429 : 401,
                      .body = R"({"error":"Refused.","code":")" + code + R"("})"});
    Result r = ulvenark({"email", "a.example", "b.example"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "a.example: Refused.\n");
    EXPECT_EQ(service.requests().size(), 1u);
  }
}

// Both forms sort the keys, keep all 24 digits of a number too large for 64 bits, leave "<", ">"
// and "&" as they are and write U+2028 as an escape. The option works before and after the
// command, and the status still follows the verdict.
TEST_F(EmailTest, JsonIsCompactOnAPipeAndIndentedOnATerminal) {
  service.setReply("GET", "/api/v1/email",
                   {.body = R"({"domain":"<a>&b","n":123456789012345678901234,"z":[],"disposable":true,"s":"\u2028"})"});
  Result pipe = ulvenark({"email", "x", "--json"});
  EXPECT_EQ(pipe.status, 1);
  EXPECT_EQ(pipe.out,
            R"({"disposable":true,"domain":"<a>&b","n":123456789012345678901234,"s":"\u2028","z":[]})"
            "\n");

  Invocation terminal;
  terminal.stdoutTerminal = true;
  Result tty = ulvenark({"--json", "email", "x"}, terminal);
  EXPECT_EQ(tty.status, 1);
  EXPECT_EQ(tty.out,
            "{\n"
            "  \"disposable\": true,\n"
            "  \"domain\": \"<a>&b\",\n"
            "  \"n\": 123456789012345678901234,\n"
            "  \"s\": \"\\u2028\",\n"
            "  \"z\": []\n"
            "}\n");
}

TEST_F(EmailTest, VerdictIsColouredOnATerminalUnlessNoColor) {
  Invocation terminal;
  terminal.stdoutTerminal = true;
  Result r = ulvenark({"email", "a@mailinator.example"}, terminal);
  EXPECT_EQ(r.status, 1);
  // The style closes right after the word, so the spaces and the domain stay uncoloured.
  EXPECT_EQ(r.out, "\x1b[1;31mDISPOSABLE\x1b[0m  mailinator.example\n");

  terminal.env["NO_COLOR"] = "1";
  EXPECT_EQ(ulvenark({"email", "a@mailinator.example"}, terminal).out,
            "DISPOSABLE  mailinator.example\n");
}

TEST_F(EmailTest, UnreachableService) {
  Invocation how;
  // Port 1 stands for an address where nothing listens, so connecting is refused.
  how.env["ULVENARK_URL"] = "http://127.0.0.1:1";
  Result r = ulvenark({"email", "a.example"}, how);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // A pattern rather than fixed text, because the milliseconds differ from run to run.
  EXPECT_THAT(r.err, ::testing::MatchesRegex(
                         "a\\.example: could not reach http://127\\.0\\.0\\.1:1: Failed to connect "
                         "to 127\\.0\\.0\\.1 port 1 after [0-9]+ ms: Couldn't connect to server\n"));
}

}  // namespace
}  // namespace ulvenark::e2e
