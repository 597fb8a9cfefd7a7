/*
 * Checks how an address is read from the environment and when output is coloured, setting the
 * variable afresh for each case.
 */
#include "cli/settings.h"

#include <gtest/gtest.h>

#include "scoped_env.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace ulvenark {
namespace {

// Sets an environment variable for the length of a test.
TEST(Settings, EnvDropsEveryTrailingSlash) {
  // Unset and empty both give the fallback, but a value made only of slashes counts as set and is
  // trimmed to nothing.
  struct Case {
    std::optional<std::string> value;
    std::string expected;
  } cases[] = {
      {std::nullopt, "https://fallback.example"},
      {"", "https://fallback.example"},
      {"http://127.0.0.1:9", "http://127.0.0.1:9"},
      {"http://127.0.0.1:9/", "http://127.0.0.1:9"},
      {"http://127.0.0.1:9//", "http://127.0.0.1:9"},
      {"http://h/base/", "http://h/base"},
      {"/", ""},
      {"///", ""},
  };
  for (const Case& c : cases) {
    ScopedEnv scoped("ULVENARK_TEST_ADDRESS", c.value);
    EXPECT_EQ(env("ULVENARK_TEST_ADDRESS", "https://fallback.example"), c.expected)
        << c.value.value_or("(unset)");
  }
}

// NO_COLOR works by being non-empty, whatever it says: "0" turns colour off just as "1" does,
// while an empty value counts as unset.
TEST(Settings, ColourNeedsTerminalAndNoNoColor) {
  struct Case {
    std::optional<std::string> noColor;
    bool terminal;
    bool expected;
  } cases[] = {
      {std::nullopt, true, true}, {"", true, true},   {"0", true, false},
      {"1", true, false},         {std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    ScopedEnv scoped("NO_COLOR", c.noColor);
    EXPECT_EQ(colorWanted(c.terminal), c.expected) << c.noColor.value_or("(unset)") << c.terminal;
  }
}

}  // namespace
}  // namespace ulvenark
