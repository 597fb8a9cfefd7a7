// The option scan: the input's NUL bytes cut it into command-line words.
// Positional words keep their order, every word after "--" is positional,
// and an unknown option is one of the words, as typed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "cli/options.h"

namespace {

// Each NUL ends a word and what remains is the last one, so n NULs give n + 1 words: "a\0\0b"
// becomes "a", "" and "b", and empty input gives one empty word.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t end = text.find('\0'); end != std::string_view::npos; end = text.find('\0')) {
    words.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  words.emplace_back(text);
  return words;
}

// Greedy search: each word is sought only after the previous match.
bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  auto next = whole.begin();
  for (const std::string& word : part) {
    next = std::find(next, whole.end(), word);
    if (next == whole.end()) return false;
    // Steps past the match so that a repeated word needs its own occurrence: {"a", "a"} is not
    // found in {"a", "b"}.
    ++next;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ulvenark;
  using fuzz::require;
  std::vector<std::string> words = wordsOf(std::string_view(reinterpret_cast<const char*>(data), size));
  Settings settings;
  CommandLine line = scanOptions(words, settings);

  require(isSubsequence(line.positional, words), "positional words keep their order");
  if (line.action == CommandLine::Action::UnknownOption) {
    // A lone "-" must not be reported as an unknown option, hence the size above one.
    require(line.unknownOption.size() > 1 && line.unknownOption.front() == '-' &&
                std::find(words.begin(), words.end(), line.unknownOption) != words.end(),
            "an unknown option is one of the words, as typed");
  }
  auto separator = std::find(words.begin(), words.end(), "--");
  if (line.action == CommandLine::Action::Run && separator != words.end()) {
    std::span<const std::string> after(separator + 1, words.end());
    // Compared from the back, since positional words from before "--" may come first: "a", "--",
    // "-b" must end in "-b". The size check goes first because std::equal reads after.size()
    // elements of line.positional unchecked.
    require(line.positional.size() >= after.size() &&
                std::equal(after.rbegin(), after.rend(), line.positional.rbegin()),
            "every word after \"--\" is positional");
  }
  return 0;
}
