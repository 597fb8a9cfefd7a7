// The API key goes to the service in its header and nowhere else: not into
// any output or error text, not along a redirect to another host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

// 68 bytes, of which no 16 in a row occur twice.
const std::string kKey = std::string("ulv_") + "Q7vN2xR9kLmP4tW8" + "sD1fG6hJ3zB5cV0a" +
                         "E7yU2iO9pK4nM8qT" + "1wX6rS3dF5gHj2Lz";

// Any 16 bytes in a row of the key.
bool holdsKey(const std::string& text) {
  for (std::size_t at = 0; at + 16 <= kKey.size(); ++at) {
    if (text.find(kKey.substr(at, 16)) != std::string::npos) return true;
  }
  return false;
}

unsigned modeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct Command {
  std::vector<std::string> args;  // "LOG" stands for the path of a small log file
  std::string stdinText{};
  bool sends = true;  // a request to the service
};

const std::string kMcpMessage = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";

const Command kCommands[] = {
    {{"lookup", "203.0.113.9"}},
    {{"ip", "-"}, "203.0.113.9\n"},
    {{"url", "https://a.example"}},
    {{"file", "LOG"}},
    {{"email", "a@b.example"}},
    {{"--json", "email", "a@b.example"}},
    {{"logs", "LOG"}},
    {{"parse", "--csv", "LOG"}},
    {{"threat-level"}},
    {{"vorta", "eu"}},
    {{"account"}},
    {{"login", kKey}},
    {{"login"}, kKey + "\n"},
    {{"mcp"}, kMcpMessage},
    {{"version"}, "", false},
    {{"--help"}, "", false},
    {{"no-such-command"}, "", false},
    {{}, "", false},
};

// Every route the commands use.
const std::pair<std::string, std::string> kRoutes[] = {
    {"GET", "/api/v1/lookup"},        {"POST", "/api/v1/url"},
    {"POST", "/api/v1/file"},         {"GET", "/api/v1/email"},
    {"POST", "/api/v1/logs/analyze"}, {"POST", "/api/v1/logs/parse"},
    {"GET", "/api/v1/threat-level"},  {"GET", "/api/v1/vorta"},
    {"GET", "/api/v1/account"},       {"POST", "/mcp"},
};

std::string describe(const Command& command) {
  std::string text;
  for (const std::string& arg : command.args) text += arg + " ";
  return text;
}

class KeyLeakTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A scan that is finished at once, so that no command waits for polls.
    service.setReply("POST", "/api/v1/url", {.body = R"({"status":"done","verdict":"safe"})"});
  }

  Result run(const Command& command, Invocation how) {
    std::vector<std::string> args = command.args;
    std::ranges::replace(args, std::string("LOG"), files.write("app.log", "GET / 200\n"));
    how.stdinText = command.stdinText;
    return ulvenark(args, how);
  }

  TempDir files;
};

TEST_F(KeyLeakTest, NoOutputOrErrorHoldsTheKey) {
  // The key saved by login in one home, for the runs that take it from the file.
  TempDir saved;
  Invocation login;
  login.home = saved.path();
  ASSERT_EQ(ulvenark({"login", kKey}, login).status, 0);
  const std::string keyFile = saved.path() + "/.config/ulvenark/key";

  Invocation fromEnvironment;
  fromEnvironment.env["ULVENARK_API_KEY"] = kKey;
  Invocation unreachable = fromEnvironment;
  unreachable.env["ULVENARK_URL"] = "http://127.0.0.1:1";
  struct Case {
    const char* name;
    Invocation how;
    bool reachable;
  } cases[] = {
      {"key in the environment", fromEnvironment, true},
      {"key in the key file", login, true},
      {"service unreachable", unreachable, false},
  };
  for (const Case& c : cases) {
    for (const Command& command : kCommands) {
      SCOPED_TRACE(std::string(c.name) + ": " + describe(command));
      service.clearRequests();
      Result r = run(command, c.how);
      EXPECT_FALSE(holdsKey(r.out)) << r.out;
      EXPECT_FALSE(holdsKey(r.err)) << r.err;
      // The key was in use: every request that reached the service carried it.
      if (c.reachable) {
        EXPECT_EQ(!service.requests().empty(), command.sends);
      }
      for (const standin::ReceivedRequest& request : service.requests()) {
        EXPECT_EQ(request.header("x-api-key"), kKey) << request.path;
      }
    }
  }
  // The saved key stayed owner-only through all of it, login's own runs included.
  if (!windowsProgram()) {  // Windows has no Unix permission bits
    EXPECT_EQ(modeOf(keyFile), 0600u);
    EXPECT_EQ(modeOf(saved.path() + "/.config/ulvenark"), 0700u);
  }
}

TEST_F(KeyLeakTest, RedirectToAnotherHostIsNotFollowed) {
  standin::StandIn elsewhere;
  ASSERT_TRUE(elsewhere.start());
  for (const auto& [method, path] : kRoutes) {
    service.setReply(method, path,
                     {.status = 307,  // keeps the method and body: the most tempting to follow
                      .body = "<a href=\"moved\">moved</a>",
                      .contentType = "text/html",
                      .headers = {{"Location", elsewhere.baseUrl() + path}}});
  }
  Invocation how;
  how.env["ULVENARK_API_KEY"] = kKey;
  for (const Command& command : kCommands) {
    SCOPED_TRACE(describe(command));
    service.clearRequests();
    Result r = run(command, how);
    if (!command.sends) continue;
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].header("x-api-key"), kKey);
    if (command.args[0] == "mcp") {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, R"({"error":{"code":-32000,"message":"the server answered 307"},)"
                       R"("id":1,"jsonrpc":"2.0"})" "\n");
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_THAT(r.err, ::testing::HasSubstr("the server answered 307, try again in a minute\n"));
    }
  }
  EXPECT_TRUE(elsewhere.requests().empty());
}

}  // namespace
}  // namespace ulvenark::e2e
