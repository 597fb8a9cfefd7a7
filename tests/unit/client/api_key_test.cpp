/*
 * Checks where the key file lies and how the key is chosen between ULVENARK_API_KEY and that file.
 * The fixture points the system's configuration variable at a fresh temporary folder, so a user's
 * own key file stays out of the tests. A test writes the file, sets the variable or leaves both
 * out, and then asks for the key.
 */
#include "client/api_key.h"

#include <gtest/gtest.h>

#include "platform/system.h"
#include "scoped_env.h"
#include "test_os.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace ulvenark {
namespace {

namespace fs = std::filesystem;

// A configuration folder of its own, named by the system's variable.
class ApiKeyTest : public ::testing::Test {
 protected:
  ApiKeyTest() : folder_(test::makeTempFolder("api_key_test.")) {
    config_.emplace(test::kConfigVariable, folder_);
  }
  // The folder goes first: config_ is destroyed only after this body has run.
  ~ApiKeyTest() override { fs::remove_all(folder_); }

  std::string keyFolder() const { return folder_ + platform::kPathSeparator + "ulvenark"; }
  std::string expectedKeyFile() const { return keyFolder() + platform::kPathSeparator + "key"; }
  void writeKeyFile(const std::string& contents) const {
    // The folder does not exist until a key is written, so a test that skips this call runs
    // without a key file.
    fs::create_directories(keyFolder());
    // Binary mode keeps CRLF and LF as given on every system. The temporary stream closes at the
    // end of the statement, so the bytes are in the file before key() looks.
    std::ofstream(expectedKeyFile(), std::ios::binary) << contents;
  }

  std::string folder_;
  std::optional<ScopedEnv> config_;
};

TEST_F(ApiKeyTest, KeyFileLiesInTheConfigurationFolder) {
  EXPECT_EQ(keyFile(), expectedKeyFile());
#if defined(_WIN32)
  {
    ScopedEnv appData("APPDATA", "C:\\Users\\someone\\AppData\\Roaming");
    EXPECT_EQ(keyFile(), "C:\\Users\\someone\\AppData\\Roaming\\ulvenark\\key");
  }
  ScopedEnv appData("APPDATA", std::nullopt);
#else
  {
    // A relative XDG_CONFIG_HOME is not a configuration folder.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(keyFile(), "/home/someone/.config/ulvenark/key");
  }
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  // Set but empty counts as no home folder; the path comes out empty instead of starting at the
  // root.
  ScopedEnv home("HOME", "");
#endif
  EXPECT_EQ(keyFile(), "");
  EXPECT_EQ(key(), "");
}

TEST_F(ApiKeyTest, EnvironmentWinsOverTheFileAndBothAreTrimmed) {
  struct Case {
    const char* name;
    std::optional<std::string> env;   // nothing: unset
    std::optional<std::string> file;  // nothing: no key file
    std::string key;
  };
  // The variable is trimmed before it is judged empty, so one with only white space falls back to
  // the file. Trimming covers Unicode spaces at both ends and leaves those inside alone.
  const Case cases[] = {
      {"variable wins", " \tulv_env\r\n", "ulv_file\n", "ulv_env"},
      {"inner space kept", "ulv a b", std::nullopt, "ulv a b"},
      {"spaces only fall back", " \u3000\u00A0\n", "ulv_file\n", "ulv_file"},
      {"empty falls back", "", "ulv_file\n", "ulv_file"},
      {"CRLF", std::nullopt, "ulv_file\r\n", "ulv_file"},
      {"blank lines", std::nullopt, "\n\r\n  ulv_file  \n\n\n", "ulv_file"},
      {"Unicode space", std::nullopt, "\u2028ulv_file\u00A0\u3000", "ulv_file"},
      {"not a key, sent anyway", std::nullopt, "hello there\n", "hello there"},
      {"blank file", std::nullopt, " \n", ""},
      {"no file", std::nullopt, std::nullopt, ""},
      {"no file, blank variable", "  ", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a case with no file would find the one left by the case before it.
    fs::remove_all(folder_ + "/ulvenark");
    if (c.file) writeKeyFile(*c.file);
    ScopedEnv env("ULVENARK_API_KEY", c.env);
    EXPECT_EQ(key(), c.key);
  }
}

TEST_F(ApiKeyTest, UnreadableKeyFileGivesNoKey) {
  ScopedEnv env("ULVENARK_API_KEY", std::nullopt);
  fs::create_directories(expectedKeyFile());  // a folder where the file should be
  EXPECT_EQ(key(), "");
}

// Nothing is remembered between calls: the key goes from empty to the file's and then to the
// variable's.
TEST_F(ApiKeyTest, EveryCallLooksAgain) {
  ScopedEnv env("ULVENARK_API_KEY", std::nullopt);
  EXPECT_EQ(key(), "");
  writeKeyFile("ulv_first\n");
  EXPECT_EQ(key(), "ulv_first");
  test::setEnv("ULVENARK_API_KEY", "ulv_second");
  EXPECT_EQ(key(), "ulv_second");
}

}  // namespace
}  // namespace ulvenark
