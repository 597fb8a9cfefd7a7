// Standard input left non-blocking by the parent, with nothing in it yet, is
// waited for like a blocking one: it is neither ended nor failed.
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

using namespace std::chrono_literals;
using NonBlockingInputTest = ServiceTest;

TEST_F(NonBlockingInputTest, EveryReaderOfStandardInputWaitsForIt) {
  SKIP_FOR_WINDOWS("a non-blocking descriptor is a Unix notion, which Wine hides in its own way");
  const std::string key = "ulv_" + std::string(64, 'k');
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string path;  // of the one request that must be sent
    std::string sent;  // what it must carry, in its query, body or key header
  } cases[] = {
      {{"mcp"}, R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n", "/mcp",
       R"({"jsonrpc":"2.0","id":1,"method":"ping"})"},
      {{"lookup", "-"}, "a.example\n", "/api/v1/lookup", "q=a.example"},
      {{"logs", "-"}, "GET /late\n", "/api/v1/logs/analyze", "GET /late"},
      {{"login"}, key + "\n", "/api/v1/account", key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    service.clearRequests();
    Invocation how;
    how.stdinText = c.input;
    how.stdinNonBlocking = true;
    how.stdinPause = 300ms;
    how.timeLimit = 30s;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<standin::ReceivedRequest> requests = service.requests();
    EXPECT_EQ(requests.size(), 1u);
    if (requests.empty()) continue;
    EXPECT_EQ(requests[0].path, c.path);
    std::string carried = requests[0].query + requests[0].body + requests[0].header("x-api-key");
    EXPECT_NE(carried.find(c.sent), std::string::npos) << carried;
  }
}

}  // namespace
}  // namespace ulvenark::e2e
