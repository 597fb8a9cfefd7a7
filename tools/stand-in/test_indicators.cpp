/*
 * Judges text by the first table entry it contains, so "unknown-evil" is malicious because "evil"
 * stands earlier, and sorts keys by length, prefix and comparison with two keys built on demand.
 */
#include "test_indicators.h"

#include <algorithm>

#include "build_config.h"

namespace ulvenark::standin {

Verdict judge(std::string_view checked) {
  auto found = std::ranges::find_if(kTestIndicators, [&](const TestIndicator& indicator) {
    return checked.find(indicator.text) != std::string_view::npos;
  });
  return found == std::end(kTestIndicators) ? Verdict::clean : found->verdict;
}

namespace {

constexpr std::size_t kKeyLength = 68;

std::string keyOf(std::string_view word) {
  std::string key = build::kKeyPrefix;
  while (key.size() < kKeyLength) key += word;
  // The last repetition of the word may overshoot, so the key is cut to the exact length
  // keyStanding demands.
  key.resize(kKeyLength);
  return key;
}

}  // namespace

std::string refusedKey() { return keyOf("refused_"); }
std::string limitedKey() { return keyOf("limited_"); }

KeyStanding keyStanding(std::string_view key) {
  if (key.size() != kKeyLength || !key.starts_with(build::kKeyPrefix) || key == refusedKey()) {
    return KeyStanding::refused;
  }
  return key == limitedKey() ? KeyStanding::limited : KeyStanding::accepted;
}

}  // namespace ulvenark::standin
