#include "client/login.h"

#include <string_view>
#include <utility>

#include "build_config.h"
#include "client/api_key.h"
#include "platform/system.h"
#include "present/display.h"
#include "util/fatal.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kKeyLength = 68;

// Writes the key file, replacing any earlier one, and gives its path.
std::string saveKey(const std::string& apiKey) {
  std::string path = keyFile();
  if (path.empty()) die("the system names no configuration folder");
  if (auto failed = platform::makePrivateFolders(keyFolder())) {
    die(failed->message());
  }
  if (auto failed = platform::replacePrivateFile(path, apiKey + "\n")) {
    die(failed->message());
  }
  return path;
}

}  // namespace

Expected<DecodedAnswer> getAccount(Api& api) { return api.get("/account"); }

SavedKey saveCheckedKey(Api& api, std::string_view candidate) {
  std::string apiKey(trimSpace(candidate));
  if (apiKey.size() != kKeyLength || !apiKey.starts_with(build::kKeyPrefix)) {
    die(std::string("That does not look like an Ulvenark key. It starts with ") +
        build::kKeyPrefix + " and has 68 characters.");
  }
  // Every request of this run now carries the new key, whatever the variable
  // held before.
  platform::setEnvironment("ULVENARK_API_KEY", apiKey);
  Expected<DecodedAnswer> account = getAccount(api);
  if (!account) die(account.error().message());
  std::string path = saveKey(apiKey);
  return {std::move(path), std::move(account.value())};
}

int showAccount(Output& io, const DecodedAnswer& answer) {
  io.out().write(str(answer["plan"]) + " plan, " + shown(answer["remaining"]) + " of " +
                 shown(answer["daily_limit"]) + " scans left today, " +
                 shown(answer["credits"]) + " credits\n");
  return 0;
}

}  // namespace ulvenark
