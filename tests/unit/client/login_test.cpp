#include "client/login.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "util/unicode_space.h"

namespace ulvenark {
namespace {

std::string times(std::string_view text, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += text;
  return out;
}

// However a long line is cut into pieces, what is kept of it gives the key
// the whole line holds (white space trimmed), or is no key either.
TEST(PastedKey, KeepsLittleAndGivesWhatTheWholeLineGives) {
  const std::string key = "ulv_" + std::string(64, 'k');
  const std::string inner = "ulv_" + std::string(30, 'a') + "\u3000" + std::string(31, 'b');
  const std::string spaced = "ulv_" + std::string(56, 'a') + "     abc";
  const std::string wide = "\u3000", nbsp = "\u00a0", nel = "\u0085";
  // In the line with 4,032 spaces, those and the 64 bytes after them fill 4,096 exactly, so at
  // that piece size the space inside the key opens the second piece.
  const std::string lines[] = {
      std::string(100'000, ' ') + key + std::string(100'000, ' ') + "\n",
      times(wide, 20'000) + key + times(wide, 20'000) + "\r\n",
      times(nbsp, 10'000) + inner + times(nbsp, 10'000),
      std::string(10'000, '\t') + spaced + std::string(10'000, ' ') + "\n",
      key + times(nel, 5'000) + "\n",
      // Cut back, a piece at a time, just after the space inside the key.
      std::string(4'032, ' ') + "ulv_" + std::string(60, 'a') + " bcd\n",
      key + std::string(10'000, ' ') + "x\n",
      "ulv_abc" + std::string(10'000, ' ') + "def",
      key + times(wide, 2'000) + "\xe3\x80",  // ends in a cut character, which is no space
      std::string(10'000, 'x'),
      std::string(200'000, '\0'),
      times(" \u2028\u00a0", 20'000),
  };
  for (const std::string& line : lines) {
    std::string_view whole = trimSpace(line);
    // Sizes 1 and 2 split the three-byte spaces between calls; 1 << 20 exceeds every line here, so
    // the line arrives whole.
    for (std::size_t size : {1, 2, 3, 5, 4096, 5000, 1 << 20}) {
      SCOPED_TRACE(std::string(whole.substr(0, 20)) + " in pieces of " + std::to_string(size));
      PastedKey pasted;
      std::size_t mostHeld = 0;
      for (std::size_t at = 0; at < line.size(); at += size) {
        pasted.add(std::string_view(line).substr(at, size));
        mostHeld = std::max(mostHeld, pasted.candidate().size());
      }
      std::string_view kept = trimSpace(pasted.candidate());
      if (whole.size() <= key.size()) {
        EXPECT_EQ(kept, whole);
      } else {
        // A longer line may be shortened, but not to 68 bytes or fewer, or its remains could pass
        // for a key.
        EXPECT_GT(kept.size(), key.size());
      }
      // A line that arrives in one piece is exempt. Otherwise the bound does not depend on the
      // line's length: pieces of 4,096 must stay below 20,480 bytes held.
      if (size < line.size()) {
        EXPECT_LT(mostHeld, 16'384u + size);
      }
    }
  }
}

}  // namespace
}  // namespace ulvenark
