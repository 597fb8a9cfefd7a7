/*
 * Pins what sanitize() does with controls, format characters and malformed UTF-8, one call per
 * table row. Removed characters leave no gap, tab and LF turn into a space, and malformed input is
 * replaced byte by byte, not sequence by sequence. Valid text passes through unchanged.
 */
#include "util/sanitize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulvenark {
namespace {

struct SanitizeCase {
  const char* name;
  std::string in;
  std::string want;
};

TEST(Sanitize, MapsControlsFormatsAndInvalidBytes) {
  const std::string fffd = "\xEF\xBF\xBD";
  // A cut-off "\xE2\x82" gives two U+FFFD, six bytes for two. Literals are split after a hex
  // escape where the next letter would be read as another hex digit, and the NUL case passes its
  // length, 5, because the text would otherwise end at the NUL.
  const std::vector<SanitizeCase> cases = {
      {"plain", "hello, world", "hello, world"},
      {"tab and LF become space, CR removed", "a\tb\nc\rd", "a b cd"},
      {"ESC dropped, rest of sequence kept", "\x1b[31mred\x1b[0m", "[31mred[0m"},
      {"NUL and DEL removed", std::string("a\0b\x7f" "c", 5), "abc"},
      {"C1 controls NEL and CSI removed", "a\u0085b\u009Bc", "abc"},
      {"zero-width space", "a\u200Bb", "ab"},
      {"right-to-left override", "a\u202Eb", "ab"},
      {"isolate", "a\u2066b\u2069", "ab"},
      {"byte-order mark", "\uFEFFab", "ab"},
      {"soft hyphen", "a\u00ADb", "ab"},
      {"tag characters", "a\U000E0001\U000E0041b", "ab"},
      {"valid multi-byte kept", "é 日本 \U0001F600", "é 日本 \U0001F600"},
      {"U+FFFD itself kept", fffd, fffd},
      {"lone continuation byte", "a\x80" "b", "a" + fffd + "b"},
      {"0xFF", "\xFF", fffd},
      {"truncated sequence, one per byte", "\xE2\x82" "b", fffd + fffd + "b"},
      {"truncated at the end", "a\xE2\x82", "a" + fffd + fffd},
      {"overlong two-byte", "\xC0\xAF", fffd + fffd},
      {"overlong four-byte", "\xF0\x82\x82\xAC", fffd + fffd + fffd + fffd},
      {"encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
  };
  for (const SanitizeCase& c : cases) EXPECT_EQ(sanitize(c.in), c.want) << c.name;
}

}  // namespace
}  // namespace ulvenark
