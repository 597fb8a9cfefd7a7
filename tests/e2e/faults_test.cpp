// Faults on the way to the service and on the user's machine: each gives its
// error text and exit status, and leaves nothing half-written.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "raw_server.h"
#include "files.h"
#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using standin::Reply;

const std::string kKey = "ulv_" + std::string(64, 'k');
constexpr std::size_t kAnswerLimit = 67'108'864;

std::string busy(int status) {
  return "the server answered " + std::to_string(status) + ", try again in a minute";
}

std::string mcpError(const std::string& message) {
  return R"({"error":{"code":-32000,"message":")" + message +
         R"("},"id":5,"jsonrpc":"2.0"})" "\n";
}

std::string listing(const std::string& folder) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names += entry.path().filename().string() + " ";
  }
  return names;
}

class FaultsTest : public ServiceTest {
 protected:
  // An unreadable key file counts as no key: the request goes out without one
  // and nothing is said about it.
  void expectNoKeySent(const TempDir& home) { expectKeySent(home, ""); }

  // Runs a check with the key file of `home`, which must neither fail nor
  // wait, and looks at the key its request carried (empty: none).
  void expectKeySent(const TempDir& home, const std::string& sent) {
    service.clearRequests();
    Invocation how;
    how.home = home.path();
    how.timeLimit = 30s;
    Result r = ulvenark({"email", "a.example"}, how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "NOT DISPOSABLE  a.example\n");
    EXPECT_EQ(r.err, "");
    std::vector<standin::ReceivedRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].hasHeader("x-api-key"), !sent.empty());
    EXPECT_EQ(requests[0].header("x-api-key"), sent);
  }
};

TEST_F(FaultsTest, BrokenAndSlowAnswers) {
  const std::string mcpRequest = R"({"jsonrpc":"2.0","id":5,"method":"tools/call"})" "\n";
  const std::string event = "data: {\"n\":1}\n\n";
  // One object whose closing brace is the first byte past the limit.
  const std::string opening = R"({"domain":")";
  std::string tooLong = opening + std::string(kAnswerLimit + 1 - opening.size() - 2, 'x') + "\"}";
  const std::string internalError =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"Internal error"}})";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string route;  // "METHOD /path"
    Reply reply;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"JSON answer cut mid-body",
       {"email", "a.example"},
       "GET /api/v1/email",
       {.body = R"({"domain":"d.example","disposable":true})", .cutMidBody = true},
       "",
       "a.example: " + busy(200) + "\n",
       2},
      {"chunked JSON answer cut mid-body",
       {"email", "a.example"},
       "GET /api/v1/email",
       {.cutMidBody = true, .chunks = {{.bytes = R"({"domain":"d.ex)"}}},
       "",
       "a.example: " + busy(200) + "\n",
       2},
      {"cut after the whole object",
       {"email", "a.example"},
       "GET /api/v1/email",
       {.body = R"({"domain":"d.example","disposable":true})" + std::string(60, ' '),
        .cutMidBody = true},
       "DISPOSABLE  d.example\n",
       "",
       1},
      {"chunked answer cut after the whole object",
       {"email", "a.example"},
       "GET /api/v1/email",
       {.cutMidBody = true, .chunks = {{.bytes = R"({"domain":"d.example"} )"}}},
       "NOT DISPOSABLE  d.example\n",
       "",
       0},
      {"JSON answer that trickles in",
       {"email", "a.example"},
       "GET /api/v1/email",
       {.chunks = {{.bytes = R"({"dom)"},
                   {.pause = 300ms, .bytes = R"(ain":"d.exa)"},
                   {.pause = 300ms, .bytes = R"(mple","disposable")"},
                   {.pause = 300ms, .bytes = ":true}"}}},
       "DISPOSABLE  d.example\n",
       "",
       1},
      {"answer one byte over 64 MiB",
       {"email", "a.example"},
       "GET /api/v1/email",
       {.body = tooLong},
       "",
       "a.example: " + busy(200) + "\n",
       2},
      {"event stream cut after one event",
       {"mcp"},
       "POST /mcp",
       {.contentType = "text/event-stream", .cutMidBody = true, .chunks = {{.bytes = event}}},
       "{\"n\":1}\n" + mcpError("the connection was cut"),
       "",
       0},
      {"event stream that trickles in",
       {"mcp"},
       "POST /mcp",
       {.contentType = "text/event-stream",
        .chunks = {{.bytes = "da"},
                   {.pause = 300ms, .bytes = "ta: {\"n\""},
                   {.pause = 300ms, .bytes = ":1}\n\n"}}},
       "{\"n\":1}\n",
       "",
       0},
      {"MCP error answer with id null",
       {"mcp"},
       "POST /mcp",
       {.status = 500, .body = internalError},
       internalError + "\n" + mcpError("the server answered 500"),
       "",
       0},
      {"MCP JSON answer cut mid-body",
       {"mcp"},
       "POST /mcp",
       {.body = R"({"jsonrpc":"2.0","id":5,"result":{}})", .cutMidBody = true},
       mcpError("the server answered 200"),
       "",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t space = c.route.find(' ');
    service.setReply(c.route.substr(0, space), c.route.substr(space + 1), c.reply);
    Invocation how;
    if (c.args[0] == "mcp") how.stdinText = mcpRequest;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// A reply that ends inside its header, or that is no HTTP/1.1 answer at all,
// is a failure to reach the service, named with the address, and no answer
// of some status. Each fails at once, though the server keeps the
// connection open where it can.
TEST(BrokenReplies, FailBeforeAnAnswerNamingTheAddress) {
  const std::string mcpRequest = R"({"jsonrpc":"2.0","id":5,"method":"tools/call"})" "\n";
  struct Case {
    const char* name;
    std::string reply;
    bool close;         // the server closes the connection after it
    std::string cause;  // after "could not reach <address>: "
  } cases[] = {
      {"closed after the status line", "HTTP/1.1 200 OK\r\n", true,
       "the connection closed inside the answer's header"},
      {"closed after a header", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", true,
       "the connection closed inside the answer's header"},
      {"closed after the length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true,
       "transfer closed with 5 bytes remaining to read"},
      {"SSH banner", "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n", false, "Received HTTP/0.9 when not allowed"},
      {"SMTP greeting", "220 mail.example ESMTP\r\n", false, "Received HTTP/0.9 when not allowed"},
      {"TLS alert", std::string("\x15\x03\x01\x00\x02\x02\x46", 7), false,
       "Received HTTP/0.9 when not allowed"},
      {"HTTP/2 status line", "HTTP/2 200\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
       false, "Unsupported HTTP version (2.0) in response"},
      {"status abc", "HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\n{}", false,
       "Unsupported HTTP version in response"},
      {"status 99", "HTTP/1.1 99 Odd\r\nContent-Length: 2\r\n\r\n{}", false,
       "Unsupported response code in HTTP response"},
      {"conflicting lengths",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
       false, "the answer's Content-Length headers disagree"},
      {"conflicting lengths in one header",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2, 3\r\n\r\n{}", false,
       "the answer's Content-Length headers disagree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server([&](int fd) {
      receiveHeader(fd);
      if (write(fd, c.reply.data(), c.reply.size()) < 0 || c.close) return;
      receive(fd, std::size_t{1} << 20);  // until the client closes the connection
    });
    Invocation how;
    how.env["ULVENARK_URL"] = server.baseUrl();
    how.timeLimit = 30s;  // the client's own is 200 s
    how.args = {"email", "a.example"};
    Result r = run(how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "a.example: could not reach " + server.baseUrl() + ": " + c.cause + "\n");

    how.args = {"mcp"};
    how.stdinText = mcpRequest;
    r = run(how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, mcpError("could not reach Ulvenark"));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(FaultsTest, UploadCutWhileTheFileIsSent) {
  TempDir dir;
  std::string path = dir.write("big.bin", "");
  fs::resize_file(path, 32 << 20);  // far more than the socket buffers hold
  struct Case {
    const char* name;
    std::function<void(int)> serve;
    // After the path and ": ", with the address for %s. Whether the reset is
    // seen while sending or while looking for an early answer is a race.
    std::vector<std::string> errs;
  } cases[] = {
      {"connection cut after 256 KiB of the body",
       [](int fd) {
         receive(fd, 256 << 10);
         linger abort{.l_onoff = 1, .l_linger = 0};  // a reset, as a crashed server gives
         setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
       },
       {"could not reach %s: Send failure: Connection reset by peer",
        "could not reach %s: Recv failure: Connection reset by peer",
        // Windows' words for it
        "could not reach %s: Send failure: Connection was reset",
        "could not reach %s: Recv failure: Connection was reset"}},
      {"refusal before the body, then the connection closed",
       [](int fd) {
         receiveHeader(fd);
         std::string body = R"({"error":"File too large.","code":"too_large"})";
         std::string answer = "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
                              "Connection: close\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
         write(fd, answer.data(), answer.size());
         shutdown(fd, SHUT_WR);
         receive(fd, std::size_t{64} << 20);  // until the program stops sending
       },
       {"File too large."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(c.serve);
    std::vector<::testing::Matcher<std::string>> errs;
    for (std::string err : c.errs) {
      if (std::size_t at = err.find("%s"); at != std::string::npos) {
        err.replace(at, 2, server.baseUrl());
      }
      errs.push_back(path + ": " + err + "\n");
    }
    Invocation how;
    how.env["ULVENARK_URL"] = server.baseUrl();
    Result r = ulvenark({"file", path}, how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err, ::testing::AnyOfArray(errs));
  }
}

TEST_F(FaultsTest, SelfSignedCertificateIsRefused) {
  SKIP_FOR_WINDOWS("Windows' TLS under Wine accepts certificates that Windows refuses");
  standin::StandIn tls(standin::Tls{.certificateFile = ULVENARK_FIXTURES "/tls/cert.pem",
                                    .privateKeyFile = ULVENARK_FIXTURES "/tls/key.pem"});
  ASSERT_TRUE(tls.start());
  Invocation how;
  how.env["ULVENARK_URL"] = tls.baseUrl();
  how.env["ULVENARK_API_KEY"] = kKey;
  Result r = ulvenark({"email", "a.example"}, how);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "a.example: could not reach https://127.0.0.1:" + std::to_string(tls.port()) +
                       ": SSL certificate problem: self-signed certificate\n");
  EXPECT_TRUE(tls.requests().empty());
}

TEST_F(FaultsTest, RequestsGoThroughTheProxyTheEnvironmentNames) {
  // The service's host does not resolve: only the proxy can reach it.
  const std::string base = "http://ulvenark.invalid";
  standin::StandIn proxy;
  ASSERT_TRUE(proxy.start());
  proxy.setReply("GET", base + "/api/v1/email", {.body = R"({"domain":"d.example"})"});
  Invocation how;
  how.env["ULVENARK_URL"] = base;
  how.env["http_proxy"] = proxy.baseUrl();
  Result r = ulvenark({"email", "a.example"}, how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "NOT DISPOSABLE  d.example\n");
  EXPECT_EQ(r.err, "");
  std::vector<standin::ReceivedRequest> requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, base + "/api/v1/email");  // the absolute form a proxy is sent
  EXPECT_EQ(requests[0].query, "q=a.example");
  EXPECT_EQ(requests[0].header("host"), "ulvenark.invalid");
}

TEST_F(FaultsTest, FolderInPlaceOfTheKeyFile) {
  TempDir home;
  fs::create_directories(home.path() + "/.config/ulvenark/key");
  expectNoKeySent(home);
}

// Reading a named pipe would wait for a writer for ever and a device may never
// end: only a regular file of at most 64 KiB is read as the key file.
TEST_F(FaultsTest, KeyFileThatIsNoPlainFileOrTooLarge) {
  SKIP_FOR_WINDOWS("named pipes and devices have no place in a Windows folder");
  // The key, then white space up to `size` bytes.
  auto padded = [](std::size_t size) { return kKey + "\n" + std::string(size - kKey.size() - 1, ' '); };
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string sent;
  } cases[] = {
      {"named pipe without a writer", [](const std::string& path) { mkfifo(path.c_str(), 0600); },
       ""},
      {"link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
       ""},
      {"65,537 bytes",
       [&](const std::string& path) { std::ofstream(path, std::ios::binary) << padded(65537); }, ""},
      {"65,536 bytes",
       [&](const std::string& path) { std::ofstream(path, std::ios::binary) << padded(65536); },
       kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    fs::create_directories(home.path() + "/.config/ulvenark");
    c.make(home.path() + "/.config/ulvenark/key");
    expectKeySent(home, c.sent);
  }
}

// A key file kept elsewhere (a folder of dotfiles) through a symbolic link:
// login replaces the file the link leads to, whole and owner-only, and the
// link stays. Under Wine they are Unix links, which Windows calls see as
// plain files.
TEST_F(FaultsTest, LoginThroughALinkedKeyFile) {
  struct Case {
    const char* name;
    std::vector<std::string> links;  // the key file's link first, each to the next
    std::string earlier;             // in the linked file; empty: it does not exist yet
    // Not for the Windows program, whose key folder the harness copies into
    // Wine's AppData (a relative link would lead elsewhere from there), and
    // which finds where a link leads by opening the file it leads to.
    bool posixOnly = false;
  } cases[] = {
      {"relative link", {"../../dotfiles/key"}, "old\n", true},
      {"absolute link", {"HOME/dotfiles/key"}, "old\n"},
      {"link to a link", {"HOME/dotfiles/key-link", "key"}, "old\n"},
      {"link to no file yet", {"../../dotfiles/key"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posixOnly && windowsProgram()) continue;
    TempDir home;
    auto inHome = [&](std::string link) {
      if (link.starts_with("HOME/")) link.replace(0, 4, home.path());
      return link;
    };
    fs::create_directories(home.path() + "/.config/ulvenark");
    fs::create_directories(home.path() + "/dotfiles");
    const std::string target = home.path() + "/dotfiles/key";
    if (!c.earlier.empty()) {
      home.write("dotfiles/key", c.earlier);
      fs::permissions(target, fs::perms(0644));
    }
    const std::string keyFile = home.path() + "/.config/ulvenark/key";
    fs::create_symlink(inHome(c.links[0]), keyFile);
    if (c.links.size() > 1) fs::create_symlink(c.links[1], home.path() + "/dotfiles/key-link");

    Invocation how;
    how.home = home.path();
    Result r = ulvenark({"login", kKey}, how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Saved to " + programKeyFile(home.path()) + ". free plan, 40 scans left today.\n");
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(fs::is_symlink(keyFile));
    EXPECT_EQ(fs::read_symlink(keyFile).string(), inHome(c.links[0]));
    EXPECT_EQ(readFile(target), kKey + "\n");
    if (!windowsProgram()) {  // Windows has no Unix permission bits
      EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
    }
    // Replaced whole: nothing but the links and the file itself is left behind.
    EXPECT_EQ(listing(home.path() + "/.config/ulvenark"), "key ");
    if (c.links.size() == 1) {
      EXPECT_EQ(listing(home.path() + "/dotfiles"), "key ");
    } else {
      EXPECT_THAT(listing(home.path() + "/dotfiles"),
                  ::testing::AnyOf("key key-link ", "key-link key "));
    }
  }
}

// A list cut short by an over-long line or a read error: what came before is
// looked up, then one line on standard error and status 2, so that a script
// cannot take the list as all clean.
TEST_F(FaultsTest, ListCutShortOnStandardInput) {
  TempDir dir;
  const std::string tooLong(65536, 'x');
  service.setReply("GET", "/api/v1/lookup",
                   {.body = R"({"verdict":"clean","indicator":"ok","sources":[]})"});
  const std::string clean = "CLEAN  ok\n  Listed by        no source\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdinText;
    std::string stdinFile;
    std::vector<std::string> sent;
    std::string out;
    std::string err;
  } cases[] = {
      {"over-long line",
       {"lookup", "-"},
       "a\n\n# note\nb\n" + tooLong + "\nc\n",
       "",
       {"q=a", "q=b"},
       clean + "\n" + clean,
       "-: line 5 is longer than 65,536 bytes; the rest of the list was not read\n"},
      {"over-long line, JSON",
       {"--json", "lookup", "-"},
       "a\n" + tooLong + "\n",
       "",
       {"q=a"},
       R"({"indicator":"ok","sources":[],"verdict":"clean"})" "\n",
       "-: line 2 is longer than 65,536 bytes; the rest of the list was not read\n"},
      {"over-long first line", {"lookup", "-"}, tooLong + "x", "", {}, "",
       "-: line 1 is longer than 65,536 bytes; the rest of the list was not read\n"},
      {"read error", {"lookup", "-"}, "", dir.path(), {}, "",
       "-: reading the list stopped after line 0: " + folderReadError() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not under Wine, which presents a folder on standard input in its own way.
    if (windowsProgram() && !c.stdinFile.empty()) continue;
    service.clearRequests();
    Invocation how;
    how.stdinText = c.stdinText;
    how.stdinFile = c.stdinFile;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    std::vector<std::string> sent;
    for (const standin::ReceivedRequest& request : service.requests()) sent.push_back(request.query);
    EXPECT_EQ(sent, c.sent);
  }
}

// A stop code ends the run at once, before a list cut short is told.
TEST_F(FaultsTest, StopCodeEndsTheRunBeforeAListCutShortIsTold) {
  const std::string clean = "CLEAN  ok\n  Listed by        no source\n";
  struct Case {
    const char* name;
    std::string stopsAt;  // the query answered with the stop code
    std::string code;
    std::string out;
    std::string err;
  } cases[] = {
      {"limit at the first", "q=a", "limit", "", "a: no scans left\n"},
      {"bad_key at the second", "q=b", "bad_key", clean, "b: no scans left\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.setHandler("GET", "/api/v1/lookup", [&](const standin::ReceivedRequest& request) {
      if (request.query == c.stopsAt) {
        return Reply{.status = 429, .body = R"({"error":"no scans left","code":")" + c.code + "\"}"};
      }
      return Reply{.body = R"({"verdict":"clean","indicator":"ok","sources":[]})"};
    });
    Invocation how;
    how.stdinText = "a\nb\n" + std::string(70'000, 'x') + "\n";
    Result r = ulvenark({"lookup", "-"}, how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(FaultsTest, KeyFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000 all the same";
  TempDir home;
  fs::permissions(home.write(".config/ulvenark/key", kKey + "\n"), fs::perms::none);
  expectNoKeySent(home);
}

// A folder that refuses new entries. Root passes permission bits, so for root
// the folder is also made immutable, where the file system allows that.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    fs::permissions(path_, fs::perms(0555));
    if (geteuid() == 0) immutable_ = setImmutable(true);
  }
  ~ReadOnlyFolder() {
    if (immutable_) setImmutable(false);
    fs::permissions(path_, fs::perms(0700));
  }
  bool refusesWrites() const { return geteuid() != 0 || immutable_; }
  // What the system says when an entry is refused.
  std::string reason() const {
    return immutable_ ? "Operation not permitted" : "Permission denied";
  }

 private:
  bool setImmutable(bool on) const {
    int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) close(fd);
    return done;
  }
  std::string path_;
  bool immutable_ = false;
};

TEST_F(FaultsTest, LoginIntoAReadOnlyConfigurationFolder) {
  SKIP_FOR_WINDOWS("Windows has no Unix permission bits");
  struct Case {
    const char* name;
    std::string readOnly;     // below the home folder
    std::string earlierKey;   // written before; empty: none
    std::string operation;    // what the system refused
    std::string failingPath;  // below the home folder
  } cases[] = {
      {"configuration folder read-only", ".config", "", "mkdir ", ".config/ulvenark"},
      {"key folder read-only", ".config/ulvenark", "old\n", "open ", ".config/ulvenark/key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    fs::create_directories(home.path() + "/" + c.readOnly);
    if (!c.earlierKey.empty()) home.write(".config/ulvenark/key", c.earlierKey);
    std::string before = listing(home.path() + "/" + c.readOnly);
    ReadOnlyFolder folder(home.path() + "/" + c.readOnly);
    if (!folder.refusesWrites()) GTEST_SKIP() << "this file system cannot refuse root a folder";
    Invocation how;
    how.home = home.path();
    Result r = ulvenark({"login", kKey}, how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.operation + home.path() + "/" + c.failingPath + ": " + folder.reason() + "\n");
    EXPECT_EQ(listing(home.path() + "/" + c.readOnly), before);  // no temporary file left
    if (!c.earlierKey.empty()) {
      EXPECT_EQ(readFile(home.path() + "/.config/ulvenark/key"), c.earlierKey);
    }
  }
}

}  // namespace
}  // namespace ulvenark::e2e
