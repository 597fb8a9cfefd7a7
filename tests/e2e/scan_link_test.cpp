// The polling of a link scan, run in this process against the stand-in with a
// clock that only records the pauses, so twenty polls take no real time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "checks/url.h"
#include "client/request.h"
#include "stand_in.h"

namespace ulvenark {
namespace {

using namespace std::chrono_literals;
using standin::ReceivedRequest;
using standin::Reply;
using ::testing::ElementsAre;
using ::testing::Each;

class FakeClock final : public Clock {
 public:
  TimePoint now() const override { return now_; }
  void sleepFor(std::chrono::nanoseconds duration) override {
    pauses.push_back(duration);
    now_ += duration;
  }
  std::vector<std::chrono::nanoseconds> pauses;

 private:
  TimePoint now_;
};

class ScanLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }

  Expected<DecodedAnswer> scan(const std::string& link) {
    Api api(http, service.baseUrl());
    return scanLink(api, io, clock, /*fresh=*/false, link);
  }

  // Paths of the polls received, without the API prefix.
  std::vector<std::string> polls() const {
    std::vector<std::string> paths;
    for (const ReceivedRequest& r : service.requests()) {
      if (r.method == "GET") paths.push_back(r.path.substr(std::string("/api/v1").size()));
    }
    return paths;
  }

  // A scan whose id changes at every answer: "id/0" to the submission, then
  // "id/<n>" to poll n. Polls before `finishAt` say "running"; a poll at any
  // other path falls to the stand-in's own route, which knows no such scan.
  void scriptScan(int finishAt) {
    service.setReply("POST", "/api/v1/url", {.body = R"({"status":"running","id":"id/0"})"});
    for (int n = 1; n <= 21; ++n) {
      std::string id = "id/" + std::to_string(n);
      std::string body = n < finishAt ? R"({"status":"running","id":")" + id + R"("})"
                                      : R"({"status":"done","verdict":"safe","id":")" + id + R"("})";
      service.setReply("GET", "/api/v1/url/id%2F" + std::to_string(n - 1), {.body = body});
    }
  }

  standin::StandIn service;
  HttpClient http;
  StringWriter out, err;
  Output io{{.stdOut = out, .stdErr = err}, false};
  FakeClock clock;
};

TEST_F(ScanLinkTest, StandInScanFinishesAtTheSecondPollThreeSecondsApart) {
  Expected<DecodedAnswer> result = scan("https://ok.example/a b");
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(result.value()["verdict"].text(), "safe");
  EXPECT_EQ(result.value()["url"].text(), "https://ok.example/a b");
  std::string id = result.value()["id"].text();
  EXPECT_THAT(polls(), ElementsAre("/url/" + id, "/url/" + id));
  EXPECT_THAT(clock.pauses, ElementsAre(3s, 3s));
}

TEST_F(ScanLinkTest, PollsWithThePreviousIdAtMostTwentyTimes) {
  struct Case {
    int finishAt;
    std::size_t polls;
    const char* error;  // null: the finished answer
  } cases[] = {
      {1, 1, nullptr},
      {20, 20, nullptr},
      {21, 20, "the scan is still running, try again in a minute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finishAt);
    service.clearRequests();
    clock.pauses.clear();
    scriptScan(c.finishAt);

    Expected<DecodedAnswer> result = scan("https://a.example");

    std::vector<std::string> paths = polls();
    ASSERT_EQ(paths.size(), c.polls);
    for (std::size_t n = 0; n < paths.size(); ++n) {
      EXPECT_EQ(paths[n], "/url/id%2F" + std::to_string(n));
    }
    EXPECT_EQ(clock.pauses.size(), c.polls);
    EXPECT_THAT(clock.pauses, Each(3s));
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), c.error);
    } else {
      ASSERT_TRUE(result) << result.error().message();
      EXPECT_EQ(result.value()["verdict"].text(), "safe");
    }
  }
}

TEST_F(ScanLinkTest, OnlyExactlyRunningPollsAndErrorsEndTheScan) {
  struct Case {
    Reply submitted;
    std::vector<std::string> polls;
    std::string error;  // empty: an answer
  } cases[] = {
      {{.body = R"({"status":"Running","id":"x"})"}, {}, ""},
      {{.body = R"({"id":"x"})"}, {}, ""},
      {{.status = 429, .body = R"({"error":"Daily limit reached.","code":"limit"})"}, {},
       "Daily limit reached."},
      // Without an id the poll goes to an empty segment, which the service
      // does not know.
      {{.body = R"({"status":"running"})"}, {"/url/"}, "No such scan."},
      {{.body = R"({"status":"running","id":"a/b c;d?e"})"}, {"/url/a%2Fb%20c%3Bd%3Fe"},
       "No such scan."},
      {{.body = R"({"status":"running","id":17})"}, {"/url/17"}, "No such scan."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.submitted.body);
    service.clearRequests();
    service.setReply("POST", "/api/v1/url", c.submitted);
    Expected<DecodedAnswer> result = scan("https://a.example");
    EXPECT_EQ(polls(), c.polls);
    EXPECT_EQ(result ? "" : result.error().message(), c.error);
  }
}

}  // namespace
}  // namespace ulvenark
