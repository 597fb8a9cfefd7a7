#include "client/login.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "build_config.h"
#include "client/api_key.h"
#include "platform/system.h"
#include "util/fatal.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kKeyLength = 68;
// What a pasted line may grow to before it is cut back to what counts.
constexpr std::size_t kPastedRoom = 4096;

// The length of `text` without a last character that is not complete yet:
// the next piece may end it.
std::size_t wholeCharacters(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? text.size() - back : text.size();
  }
  return text.size();
}

// A byte no header may carry: a control character, DEL included.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Writes the key file, replacing any earlier one, and gives its path.
std::string saveKey(const std::string& apiKey) {
  std::string path = keyFile();
  if (path.empty()) die("the system names no configuration folder");
  std::string folder = keyFolder();
  if (auto failed = platform::makePrivateFolders(folder)) die(failed->message());
  if (auto failed = platform::keepFolderPrivate(folder)) die(failed->message());
  if (auto failed = platform::replacePrivateFile(path, apiKey + "\n")) {
    die(failed->message());
  }
  return path;
}

}  // namespace

void PastedKey::add(std::string_view piece) {
  if (noKey_) return;
  held_.append(piece);
  if (held_.size() > kPastedRoom) compact();
}

// Keeps the key part (from the first character that is not white space to
// the last) while it can still be a key, and of the white space after it only
// as much as decides the outcome: should more than that be followed by
// anything else, the key part would be too long either way.
void PastedKey::compact() {
  std::string_view all = held_;
  std::size_t whole = wholeCharacters(all);
  std::string_view head = all.substr(0, whole);
  std::string_view tail = all.substr(whole);
  std::string_view key = trimSpace(head);
  if (key.size() > kKeyLength) {
    noKey_ = true;  // whatever follows, the line holds no key
    held_ = std::string(key);
    return;
  }
  if (key.empty()) {  // white space before the key does not count
    held_ = std::string(tail);
    return;
  }
  std::string_view space = head.substr(static_cast<std::size_t>(key.data() - head.data()) + key.size());
  std::string kept(key);
  if (space.size() <= kKeyLength) {
    kept += space;
  } else {
    kept.append(kKeyLength + 1, ' ');
  }
  held_ = kept + std::string(tail);
}

SavedKey saveCheckedKey(std::string_view candidate,
                        const std::function<Expected<DecodedAnswer>()>& askService) {
  std::string apiKey(trimSpace(candidate));
  if (apiKey.size() != kKeyLength || !apiKey.starts_with(build::kKeyPrefix) ||
      std::ranges::any_of(apiKey, isControl)) {
    die(std::string("That does not look like an Ulvenark key. It starts with ") +
        build::kKeyPrefix + " and has 68 characters.");
  }
  // Every request of this run now carries the new key, whatever the variable
  // held before.
  platform::setEnvironment("ULVENARK_API_KEY", apiKey);
  Expected<DecodedAnswer> account = askService();
  if (!account) die(account.error().message());
  std::string path = saveKey(apiKey);
  return {std::move(path), std::move(account.value())};
}

}  // namespace ulvenark
