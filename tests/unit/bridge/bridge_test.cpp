#include "bridge/bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "test_os.h"

namespace ulvenark {
namespace {

using namespace std::chrono_literals;

// Runs the bridge over `input`, fed through a pipe as standard input would be,
// and gives what it wrote.
std::string runBridge(const std::string& input, const Relay& relay) {
  int fds[2];
  EXPECT_TRUE(test::makePipe(fds));
  std::jthread feeder([&] {
    FdWriter(fds[1]).write(input);
    platform::closeFile(fds[1]);
  });
  StringWriter out;
  bridge(fds[0], out, relay);
  platform::closeFile(fds[0]);
  return out.text();
}

std::multiset<std::string> linesOf(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST(BridgeTest, EachTrimmedLineIsRelayedAndEachAnswerIsOneLine) {
  // The relay answers every message with the message itself.
  Relay echo = [](std::string_view message, AnswerQueue& answers) -> std::optional<Error> {
    answers.push(std::string(message));
    return std::nullopt;
  };
  const std::string longLine = R"({"pad":")" + std::string(3'000'000, 'x') + R"("})";
  struct Case {
    std::string input;
    std::multiset<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n \t\r\n\u3000\u00a0\n", {}},
      {"a\nb\n", {"a", "b"}},
      {"  first \r\n\u2003second\u2003", {"first", "second"}},
      {"no line feed at the end", {"no line feed at the end"}},
      {"a\rb\r\n", {"a\rb"}},
      {longLine + "\nnext\n", {longLine, "next"}},
  };
  for (const Case& c : cases) {
    std::string out = runBridge(c.input, echo);
    EXPECT_EQ(linesOf(out), c.lines) << c.input.substr(0, 40);
    EXPECT_TRUE(out.empty() || out.ends_with('\n'));
  }
}

TEST(BridgeTest, AnswersLoseTheirLineFeedsAndFailedRequestsGetErrorAnswers) {
  const std::string unreachable =
      R"({"error":{"code":-32000,"message":"could not reach Ulvenark"},"id":7,"jsonrpc":"2.0"})";
  struct Case {
    std::string message;
    std::vector<std::string> answers;  // what the relay queues
    std::optional<std::string> error;  // and the error it then reports
    std::string out;
  } cases[] = {
      {R"({"id":1})", {"{\n  \"result\": {}\r\n}\n"}, std::nullopt, "{  \"result\": {}\r}\n"},
      {R"({"id":1})", {"", "second"}, std::nullopt, "\nsecond\n"},
      {R"({"id":1})", {}, std::nullopt, ""},
      {R"({"jsonrpc":"2.0","id":7,"method":"tools/list"})", {}, "could not reach Ulvenark",
       unreachable + "\n"},
      {R"({"id" : "abc"})", {}, "the server answered 502",
       R"({"error":{"code":-32000,"message":"the server answered 502"},"id":"abc","jsonrpc":"2.0"})"
       "\n"},
      {R"({"id":3})", {"a", "b"}, "the connection was cut",
       "a\nb\n"
       R"({"error":{"code":-32000,"message":"the connection was cut"},"id":3,"jsonrpc":"2.0"})"
       "\n"},
      {R"({"jsonrpc":"2.0","method":"notifications/initialized"})", {}, "could not reach Ulvenark",
       ""},
      {R"({"id":null,"method":"x"})", {}, "could not reach Ulvenark", ""},
      {R"({"id":7} not json)", {}, "could not reach Ulvenark", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> relayed;
    Relay scripted = [&](std::string_view message, AnswerQueue& answers) -> std::optional<Error> {
      relayed.emplace_back(message);
      for (const std::string& answer : c.answers) answers.push(answer);
      if (c.error) return Error(*c.error);
      return std::nullopt;
    };
    EXPECT_EQ(runBridge(" " + c.message + "\n", scripted), c.out) << c.message;
    EXPECT_THAT(relayed, testing::ElementsAre(c.message));
  }
}

// A relay whose calls wait until the test lets each one go.
class GatedRelay {
 public:
  std::optional<Error> operator()(std::string_view message, AnswerQueue& answers) {
    std::string name(message);
    {
      std::unique_lock hold(lock_);
      started_.push_back(name);
      changed_.notify_all();
      changed_.wait(hold, [&] { return released_.contains(name); });
    }
    answers.push("answer " + name);
    return std::nullopt;
  }
  void release(const std::string& message) {
    std::lock_guard hold(lock_);
    released_.insert(message);
    changed_.notify_all();
  }
  // Waits up to 10 seconds for `count` calls to have started; gives how many have.
  std::size_t waitForStarted(std::size_t count) {
    std::unique_lock hold(lock_);
    changed_.wait_for(hold, 10s, [&] { return started_.size() >= count; });
    return started_.size();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  std::set<std::string> released_;
};

TEST(BridgeTest, EightRelaysAtOnceNoLineReadPastTheNinthAndAllAnswersBeforeReturning) {
  GatedRelay gated;
  Relay relay = [&](std::string_view message, AnswerQueue& answers) { return gated(message, answers); };
  std::vector<std::string> messages;
  for (int i = 1; i <= 9; ++i) messages.push_back("m" + std::to_string(i));
  // Far more than a pipe and one read hold: it cannot all be written while
  // the bridge reads nothing.
  messages.push_back("m10" + std::string(4'000'000, 'x'));
  std::string input;
  for (const std::string& message : messages) input += message + "\n";
  int fds[2];
  ASSERT_TRUE(test::makePipe(fds));
  std::atomic<bool> allWritten = false;
  std::jthread feeder([&] {
    FdWriter(fds[1]).write(input);
    allWritten = true;
    platform::closeFile(fds[1]);
  });
  StringWriter out;
  auto returned = std::async(std::launch::async, [&] { bridge(fds[0], out, relay); });

  ASSERT_EQ(gated.waitForStarted(8), 8u);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(gated.waitForStarted(8), 8u) << "a ninth relay started while eight ran";
  EXPECT_FALSE(allWritten) << "lines after the ninth were read while eight relays ran";
  gated.release("m3");
  EXPECT_EQ(gated.waitForStarted(9), 9u);
  for (const std::string& message : messages) {
    EXPECT_EQ(returned.wait_for(0s), std::future_status::timeout);
    gated.release(message);
  }
  returned.get();
  platform::closeFile(fds[0]);

  std::multiset<std::string> expected;
  for (const std::string& message : messages) expected.insert("answer " + message);
  EXPECT_EQ(linesOf(out.text()), expected);
}

// A writer whose every write fails with an exception.
class ThrowingWriter final : public Writer {
 public:
  void write(std::string_view) override { throw std::runtime_error("the writer broke"); }
};

TEST(BridgeTest, AnExceptionInAnyFlowEndsTheBridgeAndComesOut) {
  Relay echo = [](std::string_view message, AnswerQueue& answers) -> std::optional<Error> {
    answers.push(std::string(message));
    return std::nullopt;
  };
  Relay failsOnM5 = [&](std::string_view message, AnswerQueue& answers) -> std::optional<Error> {
    if (message == "m5") throw std::bad_alloc();
    return echo(message, answers);
  };
  // More answers than the queue holds, so that flows wait on each other.
  std::string input;
  for (int i = 1; i <= 40; ++i) input += "m" + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    bool throwingWriter;
    Relay relay;
    std::string message;  // of the exception that must come out
  } cases[] = {
      {"writer", true, echo, "the writer broke"},
      {"relay", false, failsOnM5, std::bad_alloc().what()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bridge runs on a thread of its own that a hang cannot hold up the
    // test with; what it shares with the test outlives both.
    struct Run {
      std::string input;
      Relay relay;
      ThrowingWriter throwing;
      StringWriter collecting;
      std::promise<std::string> outcome;
    };
    auto run = std::make_shared<Run>(input, c.relay);
    Writer* out = c.throwingWriter ? static_cast<Writer*>(&run->throwing) : &run->collecting;
    std::future<std::string> outcome = run->outcome.get_future();
    std::thread([run, out] {
      int fds[2];
      if (!test::makePipe(fds)) return run->outcome.set_value("no pipe");
      std::thread feeder([&] {
        FdWriter(fds[1]).write(run->input);
        platform::closeFile(fds[1]);
      });
      try {
        bridge(fds[0], *out, run->relay);
        run->outcome.set_value("returned");
      } catch (const std::exception& e) {
        run->outcome.set_value(e.what());
      }
      feeder.join();
      platform::closeFile(fds[0]);
    }).detach();
    ASSERT_EQ(outcome.wait_for(20s), std::future_status::ready) << "the bridge hangs";
    EXPECT_EQ(outcome.get(), c.message);
  }
}

// A failed writer or relay ends the bridge at once, though the input stays
// open with no next line to read.
TEST(BridgeTest, AFailureEndsTheBridgeWithoutWaitingForInput) {
  Relay echo = [](std::string_view message, AnswerQueue& answers) -> std::optional<Error> {
    answers.push(std::string(message));
    return std::nullopt;
  };
  Relay failing = [](std::string_view, AnswerQueue&) -> std::optional<Error> {
    throw std::bad_alloc();
  };
  struct Case {
    const char* what;
    bool throwingWriter;
    Relay relay;
    std::string message;
  } cases[] = {
      {"writer", true, echo, "the writer broke"},
      {"relay", false, failing, std::bad_alloc().what()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Run {
      Relay relay;
      ThrowingWriter throwing;
      StringWriter collecting;
      std::promise<std::string> outcome;
      int fds[2] = {-1, -1};
    };
    auto run = std::make_shared<Run>(c.relay);
    ASSERT_TRUE(test::makePipe(run->fds));
    FdWriter(run->fds[1]).write("m1\n");
    Writer* out = c.throwingWriter ? static_cast<Writer*>(&run->throwing) : &run->collecting;
    std::future<std::string> outcome = run->outcome.get_future();
    std::thread([run, out] {
      try {
        bridge(run->fds[0], *out, run->relay);
        run->outcome.set_value("returned");
      } catch (const std::exception& e) {
        run->outcome.set_value(e.what());
      }
    }).detach();
    bool ended = outcome.wait_for(5s) == std::future_status::ready;
    // The input ends only now, so that a bridge still reading it ends too. Its
    // reading end stays open: a read of it may still be under way.
    platform::closeFile(run->fds[1]);
    ASSERT_TRUE(ended) << "the bridge waited for more input";
    EXPECT_EQ(outcome.get(), c.message);
  }
}

}  // namespace
}  // namespace ulvenark
