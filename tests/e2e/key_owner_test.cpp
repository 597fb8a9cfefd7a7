// The key file stays its owner's: login keeps its folder private and never
// writes through another user's link, every command ignores a key file that
// another user may have put there, and no core file can hold the key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files.h"
#include "service_fixture.h"

namespace ulvenark::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "ulv_" + std::string(64, 'k');
const std::string kOtherKey = "ulv_" + std::string(64, 'o');
constexpr uid_t kNobody = 65534;

// Another user's files can be made only by the administrator.
#define SKIP_UNLESS_ROOT()                                                          \
  do {                                                                              \
    SKIP_FOR_WINDOWS("Windows keeps the key in the user's own profile");            \
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user"; \
  } while (false)

class KeyOwnerTest : public ServiceTest {
 protected:
  std::string folderOf(const TempDir& home) { return home.path() + "/.config/ulvenark"; }
  std::string keyOf(const TempDir& home) { return folderOf(home) + "/key"; }

  // A key file holding kOtherKey, in a folder with `mode`.
  void makeKeyFile(const TempDir& home, unsigned mode) {
    fs::create_directories(folderOf(home));
    std::ofstream(keyOf(home)) << kOtherKey << "\n";
    fs::permissions(keyOf(home), fs::perms(0600));
    fs::permissions(folderOf(home), fs::perms(mode));
  }

  // Every request of a run with `home` carries kOtherKey when `reason` is
  // empty; otherwise none carries a key, and one line says why.
  void expectKeyUse(const TempDir& home, const std::string& reason) {
    service.clearRequests();
    Invocation how;
    how.home = home.path();
    Result r = ulvenark({"email", "a.example", "b.example"}, how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "NOT DISPOSABLE  a.example\n\nNOT DISPOSABLE  b.example\n");
    EXPECT_EQ(r.err, reason.empty() ? "" : "warning: " + keyOf(home) + " was not used: " + reason + "\n");
    std::vector<standin::ReceivedRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const standin::ReceivedRequest& request : requests) {
      EXPECT_EQ(request.header("x-api-key"), reason.empty() ? kOtherKey : "");
    }
  }
};

TEST_F(KeyOwnerTest, LoginMakesItsFolderPrivate) {
  SKIP_FOR_WINDOWS("Windows has no Unix permission bits");
  for (unsigned mode : {0755u, 0770u, 0777u, 0701u}) {
    SCOPED_TRACE(mode);
    TempDir home;
    makeKeyFile(home, mode);
    Invocation how;
    how.home = home.path();
    Result r = ulvenark({"login", kKey}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(keyOf(home)), kKey + "\n");
    EXPECT_EQ(modeOf(folderOf(home)), 0700u);
  }
}

TEST_F(KeyOwnerTest, LoginSavesNothingInAnotherUsersFolder) {
  SKIP_UNLESS_ROOT();
  TempDir home;
  makeKeyFile(home, 0755);
  ASSERT_EQ(chown(folderOf(home).c_str(), kNobody, kNobody), 0);
  Invocation how;
  how.home = home.path();
  Result r = ulvenark({"login", kKey}, how);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, folderOf(home) + " belongs to another user; the key was not saved\n");
  EXPECT_EQ(readFile(keyOf(home)), kOtherKey + "\n");
  EXPECT_EQ(modeOf(folderOf(home)), 0755u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folderOf(home)), {}), 1);
}

// A link of the user's own leads to where the key is kept; one that another
// user planted is replaced, and what it leads to stays as it was.
TEST_F(KeyOwnerTest, LoginWritesThroughOnlyTheUsersOwnLink) {
  SKIP_UNLESS_ROOT();
  for (bool planted : {false, true}) {
    SCOPED_TRACE(planted ? "planted" : "own");
    TempDir home;
    fs::create_directories(folderOf(home));
    fs::permissions(folderOf(home), fs::perms(0700));
    const std::string elsewhere = home.write("elsewhere", "not a key\n");
    fs::create_symlink(elsewhere, keyOf(home));
    if (planted) {
      ASSERT_EQ(lchown(keyOf(home).c_str(), kNobody, kNobody), 0);
    }
    Invocation how;
    how.home = home.path();
    Result r = ulvenark({"login", kKey}, how);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fs::is_symlink(keyOf(home)), !planted);
    EXPECT_EQ(readFile(keyOf(home)), kKey + "\n");
    EXPECT_EQ(readFile(elsewhere), planted ? "not a key\n" : kKey + "\n");
    EXPECT_EQ(modeOf(keyOf(home)), 0600u);
  }
}

// Every request of the run goes without the key, and one line says why.
TEST_F(KeyOwnerTest, KeyFileAnotherUserMayHavePutThereIsNotUsed) {
  SKIP_FOR_WINDOWS("Windows keeps the key in the user's own profile");
  struct Case {
    const char* what;
    unsigned folderMode;
    bool foreignFile;
    std::string reason;  // empty: the key is used
  } cases[] = {
      {"group may write the folder", 0770, false, "its folder may be written by others"},
      {"others may write the folder", 0703, false, "its folder may be written by others"},
      {"the file is another user's", 0700, true, "it belongs to another user"},
      {"others may only read", 0755, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreignFile && geteuid() != 0) continue;  // only root can give it away
    TempDir home;
    makeKeyFile(home, c.folderMode);
    if (c.foreignFile) {
      ASSERT_EQ(chown(keyOf(home).c_str(), kNobody, kNobody), 0);
    }
    expectKeyUse(home, c.reason);
  }
}

// When the key file is a link (in a private folder), what is read is the file
// it leads to: whoever may write that file's folder could swap it, and
// another user's link could lead anywhere.
TEST_F(KeyOwnerTest, KeyFileLinkIsJudgedByWhatItLeadsTo) {
  SKIP_FOR_WINDOWS("Windows keeps the key in the user's own profile");
  enum class Foreign { None, File, Link };
  struct Case {
    const char* what;
    const char* file;  // where the key is, below the home folder
    unsigned fileFolderMode;
    bool relative;    // the link names its target from the key's folder
    const char* via;  // a second link of the user's on the way, below the home folder
    Foreign foreign;  // which of them belongs to another user
    std::string reason;
  } cases[] = {
      {"into a private folder", "keys/key", 0700, false, "", Foreign::None, ""},
      {"into a folder all may write, as /tmp", "shared/key", 01777, false, "", Foreign::None,
       "its folder may be written by others"},
      {"relative, into a folder its group may write", "group/key", 0770, true, "", Foreign::None,
       "its folder may be written by others"},
      {"through another link into a folder others may write", "shared/key", 0703, true, "links/key",
       Foreign::None, "its folder may be written by others"},
      {"to another user's file", "keys/key", 0700, false, "", Foreign::File, "it belongs to another user"},
      {"planted by another user", "keys/key", 0700, false, "", Foreign::Link, "it belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.foreign != Foreign::None && geteuid() != 0) continue;  // only root can give it away
    TempDir home;
    const std::string file = home.write(c.file, kOtherKey + "\n");
    fs::permissions(file, fs::perms(0600));
    fs::permissions(fs::path(file).parent_path(), fs::perms(c.fileFolderMode));
    std::string first = c.file;
    if (*c.via != '\0') {
      fs::create_directories(home.path() + "/" + fs::path(c.via).parent_path().string());
      fs::create_symlink(file, home.path() + "/" + c.via);
      first = c.via;
    }
    fs::create_directories(folderOf(home));
    fs::permissions(folderOf(home), fs::perms(0700));
    fs::create_symlink(c.relative ? "../../" + first : home.path() + "/" + first, keyOf(home));
    if (c.foreign == Foreign::File) {
      ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    }
    if (c.foreign == Foreign::Link) {
      ASSERT_EQ(lchown(keyOf(home).c_str(), kNobody, kNobody), 0);
    }
    expectKeyUse(home, c.reason);
  }
}

// The key file's rename is flushed to disk with its folder, so that the new
// key survives a power cut.
TEST_F(KeyOwnerTest, LoginFlushesTheFolderAfterTheRename) {
  SKIP_FOR_WINDOWS("Windows has no strace");
  SKIP_WHEN_EMULATED("the emulator's own calls are not the program's");
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  TempDir home;
  TempDir traces;
  const std::string log = traces.path() + "/calls";
  Invocation how;
  how.home = home.path();
  how.runUnder = {"strace", "-f", "-y", "-o", log, "-e", "trace=rename,renameat,renameat2,fsync"};
  how.env["ASAN_OPTIONS"] = "detect_leaks=0";  // the leak check cannot run under a tracer
  Result r = ulvenark({"login", kKey}, how);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string calls = readFile(log);
  std::size_t renamed = calls.find("rename");
  ASSERT_NE(renamed, std::string::npos) << calls;
  EXPECT_THAT(calls.substr(renamed), ::testing::ContainsRegex("fsync\\([0-9]+<" + folderOf(home) + ">\\)"));
}

// Looked at while the program runs, once it has answered a message: it
// cannot be dumped (its files in /proc then belong to root, not to the user
// it runs as; root runs it as another user to tell), and its core file limit
// is 0, although it was started with none.
TEST_F(KeyOwnerTest, NoCoreFileCanHoldTheKey) {
  SKIP_FOR_WINDOWS("Windows keeps no core files");
  SKIP_WHEN_EMULATED("the emulator's process is the one the system sees");
  TempDir dir;
  Invocation how;
  how.env["ULVENARK_API_KEY"] = kKey;
  how.runUnder = {"sh", "-c",
                  "ulimit -c unlimited 2>/dev/null; cd \"$1\" && shift && mkfifo in out || exit 9; "
                  "\"$@\" mcp < in > out & p=$!; exec 3>in 4<out; "
                  "echo '{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}' >&3; read -r answer <&4; "
                  "stat -c 'owner %u' /proc/$p/status; grep 'core file' /proc/$p/limits; "
                  "exec 3>&-; cat <&4 >/dev/null; wait $p",
                  "sh", dir.path()};
  if (geteuid() == 0) {
    how.runUnder.insert(how.runUnder.end(),
                        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  }
  Result r = ulvenark({}, how);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::HasSubstr("owner 0\n"));
  EXPECT_THAT(r.out, ::testing::ContainsRegex("Max core file size +0 +"));
}

}  // namespace
}  // namespace ulvenark::e2e
