/*
 * Runs the vorta and threat-level commands against the fixture's service and checks both ends of
 * each run: the status and text the user gets, and the request that arrived. The expected tables
 * come from answers the fixture already holds; the last step swaps one for an error reply with
 * setReply.
 */
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

using ThreatTest = ServiceTest;

TEST_F(ThreatTest, VortaSendsOnlyTheFirstScopeAndShowsScopesInFixedOrder) {
  struct Case {
    std::vector<std::string> args;
    // With eu and world given, only eu is expected; with no scope, an empty query.
    std::string query;
  } cases[] = {
      {{"vorta", "eu", "world"}, "scope=eu"},
      {{"vorta"}, ""},
  };
  for (const Case& c : cases) {
    // Leaves just this run's request, so that the count of one also holds on the second pass.
    service.clearRequests();
    Result r = ulvenark(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "spain  Level 2  High, 67 of 100\n"
              "eu     Level 3  Elevated, 48 of 100\n"
              "world  Level 4  Guarded, 31 of 100\n");
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/v1/vorta");
    EXPECT_EQ(requests[0].query, c.query);
  }
}

TEST_F(ThreatTest, ThreatLevelIgnoresArgumentsAndShowsFiveTargets) {
  Result r = ulvenark({"threat-level", "extra"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Level 3  Elevated\n"
            "  Attack pressure  62 of 100\n"
            "  Most attacked    SSH (18234 attempts)\n"
            "                   RDP (9120 attempts)\n"
            "                   SMB (4410 attempts)\n"
            "                   Telnet (3002 attempts)\n"
            "                   HTTP admin panels (2871 attempts)\n");
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/api/v1/threat-level");
  EXPECT_EQ(requests[0].query, "");

  service.setReply("GET", "/api/v1/threat-level",
                   {.status = 503, .body = R"({"error":"Down for maintenance.","code":"busy"})"});
  // Even with --json the error goes to standard error as plain text, not JSON.
  Result failed = ulvenark({"--json", "threat-level"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err, "Down for maintenance.\n");
}

}  // namespace
}  // namespace ulvenark::e2e
