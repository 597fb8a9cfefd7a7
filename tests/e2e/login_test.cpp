#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files.h"
#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

namespace fs = std::filesystem;

// Four characters of prefix and 64 of body make the 68 that kNotAKey names.
const std::string kKey = "ulv_" + std::string(64, 'k');
// There is no line feed at the end, so with piped input "Saved to" follows on the same line; at a
// terminal login writes a line feed in between.
const std::string kPrompt =
    "Create a key at https://ulvenark.example/dashboard?tab=api and paste it here: ";
// The same text answers wrong length, wrong prefix, empty input and control characters, so the
// tests compare with this one constant.
const std::string kNotAKey =
    "That does not look like an Ulvenark key. It starts with ulv_ and has 68 characters.\n";

// Every key in these tests holds a long run of one letter; no output may.
bool showsKey(const Result& r) {
  // A run of 40 is shorter than the 64 letters of a whole key, so a key printed with its start or
  // end cut off is still found. A new test key made of another letter needs that letter added
  // here.
  for (char c : {'k', 'o'}) {
    std::string run(40, c);
    if (r.out.find(run) != std::string::npos || r.err.find(run) != std::string::npos) return true;
  }
  return false;
}

// This is where the tests look for the file. The name the program prints is taken from
// programKeyFile instead, because a Windows build may write it differently.
std::string keyPath(const TempDir& home) { return home.path() + "/.config/ulvenark/key"; }

// The key file holds exactly the key and a line feed, in an owner-only folder
// and file, with no temporary file left beside it.
void expectSaved(const TempDir& home, const std::string& savedKey) {
  std::string path = keyPath(home);
  EXPECT_EQ(readFile(path), savedKey + "\n");
  if (!windowsProgram()) {  // Windows has no Unix permission bits
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(fs::path(path).parent_path()), 0700u);
  }
  // A default directory_iterator marks the end, so the distance is the number of entries: 1 is the
  // key file alone, and a temporary file left behind would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), {}), 1);
}

using LoginTest = ServiceTest;

TEST_F(LoginTest, KeyFromArgumentOrStandardInputIsCheckedThenSaved) {
  const std::string other = "ulv_" + std::string(64, 'o');
  // The rows differ in how the key arrives but share one outcome. White space around it is
  // trimmed, a no-break space included, an extra argument is ignored, and of two input lines the
  // first is taken. With --json the saved line stays plain text.
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
    std::map<std::string, std::string> env;
    // True for the rows without a key argument. The prompt goes to standard output even though
    // standard input is no terminal here.
    bool prompted;
  } cases[] = {
      {{"login", kKey}, "", {}, false},
      {{"login", " \t" + kKey + "\u00a0\n", "ignored"}, "", {}, false},
      {{"login"}, "  " + kKey + " \r\n", {}, true},
      {{"login"}, kKey, {}, true},  // no line end before the end of input
      {{"login"}, kKey + "\n" + other + "\n", {}, true},
      {{"--json", "login"}, kKey + "\n", {}, true},
      // The check request carries the new key, not the variable's.
      {{"login", kKey}, "", {{"ULVENARK_API_KEY", other}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " / " + c.stdinText);
    // Without this the second case would find two requests and fail the count below.
    service.clearRequests();
    TempDir home;
    Invocation how;
    how.home = home.path();
    how.stdinText = c.stdinText;
    how.env = c.env;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, (c.prompted ? kPrompt : "") + "Saved to " + programKeyFile(home.path()) +
                         ". free plan, 40 scans left today.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(showsKey(r));
    expectSaved(home, kKey);
    auto requests = service.requests();
    // An assertion that ends the test, since indexing an empty list below would be undefined.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/api/v1/account");
    EXPECT_EQ(requests[0].query, "");
    // The header must hold the trimmed key, not the text as it was passed in.
    EXPECT_EQ(requests[0].header("x-api-key"), kKey);
  }
}

TEST_F(LoginTest, WrongFormIsRefusedBeforeAnyRequest) {
  // Bodies of 63 and 65 letters miss the length by one on either side, and the prefix must match
  // in case too. The control character rows still add up to 68: 4 + 32 + 1 + 31 for the NUL. That
  // one comes by standard input because a program argument ends at its first NUL, and it is built
  // with std::string(1, '\0') because a literal would be cut there.
  struct Case {
    std::vector<std::string> args;
    std::string stdinText;
  } cases[] = {
      {{"login", "ulv_" + std::string(63, 'k')}, ""},
      {{"login", "ulv_" + std::string(65, 'k')}, ""},
      {{"login", "ulx_" + std::string(64, 'k')}, ""},
      {{"login", "ULV_" + std::string(64, 'k')}, ""},
      {{"login", "  "}, ""},
      {{"login"}, ""},
      {{"login"}, " \t\r\n"},
      {{"login"}, "\n" + kKey + "\n"},  // only the first line counts
      {{"login"}, "ulv_" + std::string(63, 'k') + "\n"},
      // A control character, which no header may carry, in a key of the right length.
      {{"login"}, "ulv_" + std::string(32, 'k') + std::string(1, '\0') + std::string(31, 'k') + "\n"},
      {{"login", "ulv_" + std::string(31, 'k') + "\x1b" + std::string(32, 'k')}, ""},
      {{"login", "ulv_\t" + std::string(63, 'k')}, ""},
      {{"login", "ulv_" + std::string(63, 'k') + "\x7f"}, ""},
      {{"login", "ulv_" + std::string(62, 'k') + "\x01k"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " / " + c.stdinText);
    TempDir home;
    Invocation how;
    how.home = home.path();
    how.stdinText = c.stdinText;
    Result r = ulvenark(c.args, how);
    EXPECT_EQ(r.status, 2);
    // A lone "login" means the key was asked for, so the prompt is already out when the refusal
    // comes.
    EXPECT_EQ(r.out, c.args.size() == 1 ? kPrompt : "");
    EXPECT_EQ(r.err, kNotAKey);
    EXPECT_FALSE(showsKey(r));
    // Nothing is cleared between cases: the record must stay empty over the whole loop.
    EXPECT_TRUE(service.requests().empty());
    // Not even the folder may be made, which shows that the form is checked before saving starts.
    EXPECT_FALSE(fs::exists(home.path() + "/.config/ulvenark"));
  }
}

// A pasted line of any length is read to its end, but only what can still be
// a key is kept: the outcome is the one the whole line gives, in little memory.
TEST_F(LoginTest, EndlessLineIsReadInLittleMemory) {
  constexpr std::size_t kMiB = 1'048'576;
  TempDir dir;
  const std::string zeros = dir.write("zeros", "");
  // Growing a file this way fills it with zero bytes without the test having to hold 256 MiB
  // itself.
  fs::resize_file(zeros, 256 * kMiB);  // as from /dev/zero, but with an end
  struct Case {
    const char* what;
    // Each row fills either the text or the file and leaves the other empty.
    std::string stdinText;
    std::string stdinFile;
    bool saved;
  } cases[] = {
      {"a key after 64 MiB of white space", std::string(64 * kMiB, ' ') + kKey + "\t\n", "", true},
      {"256 MiB of zeros", "", zeros, false},
  };
  for (const Case& c : cases) {
    // The trace names the case by a label, as printing the input would put 64 MiB into a failure
    // message.
    SCOPED_TRACE(c.what);
    TempDir home;
    Invocation how;
    how.home = home.path();
    how.stdinText = c.stdinText;
    how.stdinFile = c.stdinFile;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Wine and qemu need more themselves.
    if (!windowsProgram() && !emulatedProgram()) how.memoryLimit = 48 * kMiB;
#endif
    Result r = ulvenark({"login"}, how);
    EXPECT_EQ(r.status, c.saved ? 0 : 2);
    if (c.saved) {
      EXPECT_EQ(r.out, kPrompt + "Saved to " + programKeyFile(home.path()) +
                           ". free plan, 40 scans left today.\n");
      EXPECT_EQ(r.err, "");
      expectSaved(home, kKey);
    } else {
      EXPECT_EQ(r.out, kPrompt);
      EXPECT_EQ(r.err, kNotAKey);
    }
  }
}

TEST_F(LoginTest, KeyTheServiceRefusesIsNotSaved) {
  // A JSON error body has its own text shown, while an HTML body is not printed and gives a
  // message with the status number instead.
  struct Case {
    standin::Reply reply;
    std::string err;
  } cases[] = {
      {{.status = 401, .body = R"({"error":"That key is not valid.","code":"bad_key"})"},
       "That key is not valid.\n"},
      {{.status = 502, .body = "<html>down</html>", .contentType = "text/html"},
       "the server answered 502, try again in a minute\n"},
  };
  for (const Case& c : cases) {
    service.setReply("GET", "/api/v1/account", c.reply);
    TempDir home;
    // An earlier key file is put in place to prove that a refused key leaves it as it was.
    std::string old = home.write(".config/ulvenark/key", "old\n");
    Invocation how;
    how.home = home.path();
    how.stdinText = kKey + "\n";
    Result r = ulvenark({"login"}, how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, kPrompt);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(showsKey(r));
    EXPECT_EQ(readFile(old), "old\n");
  }
}

TEST_F(LoginTest, KeyFileIsOwnerOnlyWhateverWasThereAndWhateverTheMask) {
  SKIP_FOR_WINDOWS("Windows has no Unix permission bits or file-creation mask");
  // The first earlier file is longer than the new key, so overwriting it without truncation would
  // leave its tail behind. In the second row a file created with mode 0600 under mask 0277 would
  // end up as 0400, so login has to set the mode itself to reach 0600.
  struct Case {
    std::string earlier;  // empty: no key file yet
    mode_t mask;
  } cases[] = {
      {"ulv_an-older-key-longer-than-the-new-one-" + std::string(100, 'x') + "\n", 022},
      {"", 0277},  // the mask would leave the new file read-only
  };
  for (const Case& c : cases) {
    TempDir home;
    fs::create_directories(fs::path(keyPath(home)).parent_path());
    // create_directories follows the current mask, which commonly gives 0755, while expectSaved
    // wants 0700. Making the folder beforehand also keeps mask 0277 from taking away the owner's
    // write permission on it.
    fs::permissions(fs::path(keyPath(home)).parent_path(), fs::perms(0700));
    if (!c.earlier.empty()) {
      // An earlier file that others may read must not pass its mode on to the new one.
      fs::permissions(home.write(".config/ulvenark/key", c.earlier), fs::perms(0644));
    }
    Invocation how;
    how.home = home.path();
    // The mask belongs to the whole test process, so it is put back right after the run; otherwise
    // 0277 would also apply to the folders made for later cases and tests.
    mode_t previous = umask(c.mask);  // inherited by the program
    Result r = ulvenark({"login", kKey}, how);
    umask(previous);
    EXPECT_EQ(r.status, 0) << r.err;
    expectSaved(home, kKey);
  }
}

// The new key file holds the key until it replaces the old one: a signal that
// ends login meanwhile (here as login flushes it to disk) removes it too.
TEST_F(LoginTest, SignalWhileTheKeyIsSavedLeavesNoNewFile) {
  SKIP_FOR_WINDOWS("Windows has no such signals");
  // This tries a harmless trace first, because strace may be absent or tracing forbidden, as in
  // some containers.
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  const std::string old = "ulv_" + std::string(64, 'o');
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    TempDir home;
    fs::create_directories(fs::path(keyPath(home)).parent_path());
    std::ofstream(keyPath(home)) << old << "\n";
    Invocation how;
    how.home = home.path();
    // strace delivers the signal when login calls fsync, which fixes the moment without any
    // timing. Its own log goes to /dev/null and so stays out of the program's error output. If
    // login stopped calling fsync, no signal would come and the status check would fail.
    how.runUnder = {"strace", "-f", "-o", "/dev/null", "-e", "trace=fsync",
                    "-e", std::string("inject=fsync:signal=") + signal};
    Result r = ulvenark({"login", kKey}, how);
    // That is 130 for INT (128 + 2) and 143 for TERM (128 + 15).
    EXPECT_EQ(r.status, 128 + (std::string(signal) == "INT" ? SIGINT : SIGTERM)) << r.err;
    EXPECT_EQ(readFile(keyPath(home)), old + "\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(keyPath(home)).parent_path()), {}), 1);
  }
}

TEST_F(LoginTest, SavedLineShowsPlanAndRemainingAsReceived) {
  // An absent plan is shown as nothing and an absent count as <nil>. In the second row the escape
  // character is dropped, which leaves "[1m" as plain text, and the line feed becomes a space, so
  // "12" is followed by two spaces. The number 1e2 is printed as it was written, not as 100.
  struct Case {
    std::string body;
    std::string shown;
  } cases[] = {
      {"{}", " plan, <nil>"},
      {R"({"plan":"te\u001b[1mam","remaining":"12\n"})", "te[1mam plan, 12 "},
      {R"({"plan":"pro","remaining":1e2})", "pro plan, 1e2"},
  };
  for (const Case& c : cases) {
    service.setReply("GET", "/api/v1/account", {.body = c.body});
    TempDir home;
    Invocation how;
    how.home = home.path();
    Result r = ulvenark({"login", kKey}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Saved to " + programKeyFile(home.path()) + ". " + c.shown +
                         " scans left today.\n");
  }
}

TEST_F(LoginTest, SaveFailuresGiveTheSystemsReason) {
  SKIP_FOR_WINDOWS("Wine always names AppData, and Windows has no Unix permission bits");
  // Two obstacles: a plain file where the .config folder belongs makes mkdir fail, and a folder
  // where the key file belongs makes opening it fail.
  TempDir fileAsConfig;
  fileAsConfig.write(".config", "not a folder");
  TempDir folderAsKey;
  fs::create_directories(keyPath(folderAsKey));
  struct Case {
    std::string home;  // empty: no configuration folder at all
    std::string err;
  } cases[] = {
      {fileAsConfig.path(),
       "mkdir " + fileAsConfig.path() + "/.config/ulvenark: Not a directory\n"},
      {folderAsKey.path(), "open " + keyPath(folderAsKey) + ": Is a directory\n"},
      {"", "the system names no configuration folder\n"},
  };
  for (const Case& c : cases) {
    Invocation how;
    how.home = c.home;
    // Both variables have to go, since either one could name a configuration folder.
    if (c.home.empty()) {
      how.env["HOME"] = "";
      how.unset = {"XDG_CONFIG_HOME"};
    }
    Result r = ulvenark({"login", kKey}, how);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  // The obstacle must survive, and the count of 1 below shows that no temporary file stayed beside
  // it.
  EXPECT_TRUE(fs::is_directory(keyPath(folderAsKey)));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(keyPath(folderAsKey)).parent_path()), {}), 1);
}

TEST_F(LoginTest, KeyPastedAtATerminalIsNotShown) {
  SKIP_FOR_WINDOWS("with a pseudo-terminal as its console input, the run does not end under Wine");
  // Dropping the first letter leaves 67 characters without the right prefix. The terminal turns
  // byte 4 into end of input and byte 3 into SIGINT. The expected output is only a beginning,
  // because the saved path differs with each home. With echo off the user's Enter does not show,
  // so login writes that line feed itself; an interrupted run needs none.
  struct Case {
    std::string typed;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {kKey + "\n", 0, kPrompt + "\nSaved to ", ""},
      {kKey.substr(1) + "\n", 2, kPrompt + "\n", kNotAKey},
      {"\x04", 2, kPrompt + "\n", kNotAKey},        // end of input
      {kKey.substr(0, 20) + "\x03", 128 + SIGINT, kPrompt, ""},  // interrupted midway
  };
  for (const Case& c : cases) {
    TempDir home;
    Invocation how;
    how.home = home.path();
    how.stdinTerminal = true;
    // Typing has to wait for the prompt, as the terminal would echo keys that arrive before login
    // turns echo off.
    how.stdinAfter = kPrompt;
    how.stdinText = c.typed;
    Result r = ulvenark({"login"}, how);
    EXPECT_EQ(r.status, c.status);
    EXPECT_THAT(r.out, ::testing::StartsWith(c.out));
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.echoed, "");
    EXPECT_FALSE(showsKey(r));
    // Echo must be back on however login ends, the interrupted case included, or the user's shell
    // would stay blind.
    EXPECT_TRUE(r.echoesAtEnd);
  }
}

// A key typed at a terminal arrives as UTF-8 on every system (a Windows
// console gives its own code page's bytes to a program that reads bytes), a
// character beyond the Basic Multilingual Plane whole too.
TEST_F(LoginTest, KeyTypedAtATerminalArrivesAsUtf8) {
  const std::string enter = windowsProgram() ? "\r" : "\n";  // a console's Enter is a carriage return
  // The length is counted in bytes: 62 letters plus the two bytes of U+00E9, or 60 plus the four
  // of U+1F600, make 64 after the prefix. Letters outside ASCII are therefore accepted, unlike
  // control characters.
  for (const std::string& key : {"ulv_" + std::string(62, 'k') + "\u00e9",
                                 "ulv_" + std::string(60, 'k') + "\U0001f600"}) {
    service.clearRequests();
    TempDir home;
    Invocation how;
    how.home = home.path();
    how.stdinTerminal = true;
    how.stdinAfter = kPrompt;
    how.stdinText = key + enter;
    Result r = ulvenark({"login"}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kPrompt + "\nSaved to " + programKeyFile(home.path()) +
                         ". free plan, 40 scans left today.\n");
    EXPECT_EQ(r.err, "");
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("x-api-key"), key);
    expectSaved(home, key);
  }
}

using AccountTest = ServiceTest;

TEST_F(AccountTest, ShowsPlanAndQuotaWithTheKeyInUse) {
  Invocation how;
  // The key comes from the environment here, with no login before it.
  how.env["ULVENARK_API_KEY"] = kKey;
  Result r = ulvenark({"account", "ignored"}, how);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "free plan, 40 of 50 scans left today, 0 credits\n");
  EXPECT_EQ(r.err, "");
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/api/v1/account");
  EXPECT_EQ(requests[0].query, "");
  EXPECT_EQ(requests[0].header("x-api-key"), kKey);

  // The list of requests above is a copy taken earlier, so this second run does not disturb its
  // count. The option is accepted after the command as well as before it.
  Result json = ulvenark({"account", "--json"}, how);
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, R"({"credits":0,"daily_limit":50,"plan":"free","remaining":40})" "\n");
}

TEST_F(AccountTest, FailedRequestEndsWithStatusTwo) {
  service.setReply("GET", "/api/v1/account",
                   {.status = 429, .body = R"({"error":"No scans left today.","code":"limit"})"});
  // The first list spells out its type, and the loop deduces the type of the second from it. With
  // --json too, the error is plain text on the error stream and standard output stays empty.
  for (std::vector<std::string> args : {std::vector<std::string>{"account"}, {"--json", "account"}}) {
    Result r = ulvenark(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No scans left today.\n");
  }
}

}  // namespace
}  // namespace ulvenark::e2e
