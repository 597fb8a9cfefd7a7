#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

using LookupTest = ServiceTest;

// The "q" of every request the stand-in received, in order.
std::vector<std::string> queries(const standin::StandIn& service) {
  std::vector<std::string> out;
  for (const standin::ReceivedRequest& r : service.requests()) {
    // These checks do not stop the loop, so a request with a wrong method or path is reported and
    // its query still listed.
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/api/v1/lookup");
    out.push_back(r.query);
  }
  return out;
}

TEST_F(LookupTest, ListOnStandardInputOnlyForALoneDash) {
  // In the first case the "#" line and the empty line send nothing, and "  b \r" is sent as "b".
  // Beside another argument the dash is an indicator like any other, so "evil" on standard input
  // must not show up in `sent`.
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::vector<std::string> sent;
  } cases[] = {
      {{"lookup", "-"}, "a\n# c\n\n  b \r\n", {"q=a", "q=b"}},
      {{"lookup", "-"}, "", {}},
      {{"lookup", "-", "x"}, "evil\n", {"q=-", "q=x"}},
      {{"ip", "x", "-"}, "evil\n", {"q=x", "q=-"}},
      {{"domain", "https://a.example/?x=1&y"}, "evil\n", {"q=https%3A%2F%2Fa.example%2F%3Fx%3D1%26y"}},
  };
  for (const Case& c : cases) {
    service.clearRequests();
    Invocation how;
    how.stdinText = c.stdinText;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(queries(service), c.sent);
  }
}

TEST_F(LookupTest, ViewsOfTheStandInAndWorstStatus) {
  // One status covers the whole run: suspicious then clean gives 1, and unknown then malicious
  // gives 2, so unknown outranks malicious whatever the order of the arguments.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"lookup", "clean.example"},
       "CLEAN  clean.example\n"
       "  Owner            Example Hosting Ltd\n"
       "  Listed by        no source\n",
       0},
      {{"ip", "evil.example"},
       "MALICIOUS  evil.example\n"
       "  Owner            Example Hosting Ltd\n"
       "  Listed by        blockroll (botnet controller); phishwatch (phishing kit)\n"
       "  Did not answer   spamfold\n",
       1},
      {{"hash", "unknown-file"},
       "UNKNOWN  unknown-file\n" + std::string(19, ' ') +
           "No source answered, so this was not checked.\n",
       2},
      {{"-q", "domain", "sus.example", "ok.example"}, "SUSPICIOUS  sus.example\nCLEAN  ok.example\n",
       1},
      {{"--quiet", "lookup", "unknown", "evil"}, "UNKNOWN  unknown\nMALICIOUS  evil\n", 2},
  };
  for (const Case& c : cases) {
    Result r = ulvenark(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(LookupTest, JsonWritesTheAnswersAndKeepsTheStatus) {
  // The reply puts "verdict" first while the expected output has its keys in alphabetical order,
  // one object to a line for each indicator.
  service.setReply("GET", "/api/v1/lookup",
                   {.body = R"({"verdict":"unknown","indicator":"<u>","sources":[]})"});
  Result r = ulvenark({"--json", "lookup", "a", "b"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, R"({"indicator":"<u>","sources":[],"verdict":"unknown"})"
                   "\n"
                   R"({"indicator":"<u>","sources":[],"verdict":"unknown"})"
                   "\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(LookupTest, ErrorsGoOnExceptForBadKeyAndLimit) {
  service.setHandler("GET", "/api/v1/lookup", [](const standin::ReceivedRequest& req) {
    if (req.query == "q=broken") return standin::Reply{.status = 500, .body = "oops", .contentType = "text/plain"};
    if (req.query == "q=limit") return standin::Reply{.status = 429, .body = R"({"error":"Daily limit reached.","code":"limit"})"};
    if (req.query == "q=bad") return standin::Reply{.status = 401, .body = R"({"error":"Bad key.","code":"bad_key"})"};
    return standin::Reply{.body = R"({"verdict":"clean","indicator":"ok"})"};
  });
  Invocation how;
  how.stdinText = "broken\nok\n";
  Result r = ulvenark({"lookup", "-"}, how);
  EXPECT_EQ(r.status, 2);
  // The output opens with an empty line although the failed "broken" printed nothing here.
  EXPECT_EQ(r.out, "\nCLEAN  ok\n  Listed by        no source\n");
  EXPECT_EQ(r.err, "broken: the server answered 500, try again in a minute\n");

  for (std::string code : {"limit", "bad"}) {
    service.clearRequests();
    how.stdinText = code + "\nok\n";
    Result stopped = ulvenark({"lookup", "-"}, how);
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err, code == "limit" ? "limit: Daily limit reached.\n" : "bad: Bad key.\n");
    // One query only: after a limit or key error, "ok" is never asked.
    EXPECT_EQ(queries(service), std::vector<std::string>{"q=" + code});
  }
}

TEST_F(LookupTest, WithoutIndicatorsTheUsage) {
  for (std::string word : {"lookup", "ip", "domain", "hash"}) {
    Result r = ulvenark({word});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Usage: ulvenark " + word + " <ip, domain, link or hash>\n");
  }
  // Checked after all four runs, so none of them may have reached the service.
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
}  // namespace ulvenark::e2e
