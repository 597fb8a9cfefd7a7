/*
 * Checks that baseName() takes the last part of a path with either kind of slash, ignores trailing
 * ones and drops a drive prefix.
 */
#include "util/base_name.h"

#include <gtest/gtest.h>

namespace ulvenark {
namespace {

TEST(BaseName, BothSeparatorsTrailingOnesAndDrives) {
  struct Case {
    std::string path;
    std::string name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"/tmp/x/report.pdf", "report.pdf"},
      {"dir\\sub\\evil.exe", "evil.exe"},
      {"mixed/dir\\name.txt", "name.txt"},
      {"logs/access.log//", "access.log"},
      {"C:report.txt", "report.txt"},
      {"C:\\Users\\me\\a.log", "a.log"},
      {"a:b", "b"},
      {"1:b", "1:b"},
      {"///", "\\"},
      {"C:\\", "\\"},
      {"", "."},
  };
  for (const Case& c : cases) EXPECT_EQ(baseName(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace ulvenark
