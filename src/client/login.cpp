#include "client/login.h"

#include <cstdio>
#include <string_view>

#include "build_config.h"
#include "client/api_key.h"
#include "platform/system.h"
#include "present/display.h"
#include "util/fatal.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kKeyLength = 68;

// One line of standard input with its line feed, or up to the end of input;
// a read error keeps what came before it.
std::string readLine() {
  std::string line;
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return line;
}

// At a terminal the key is not shown while it is pasted; echo goes off before
// the prompt appears, so nothing typed after the prompt is ever shown.
std::string askForKey(Output& io) {
  platform::HiddenInput hidden(0);
  io.out().write(std::string("Create a key at ") + build::kSiteAddress +
                 "/dashboard?tab=api and paste it here: ");
  std::string line = readLine();
  if (hidden.active()) io.out().write("\n");  // the line end the terminal did not show
  return line;
}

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

void login(Output& io, Api& api, std::span<const std::string> args) {
  std::string candidate = args.empty() ? askForKey(io) : args.front();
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
  io.out().write("Saved to " + path + ". " + str(account.value()["plan"]) + " plan, " +
                 shown(account.value()["remaining"]) + " scans left today.\n");
}

int showAccount(Output& io, const DecodedAnswer& answer) {
  io.out().write(str(answer["plan"]) + " plan, " + shown(answer["remaining"]) + " of " +
                 shown(answer["daily_limit"]) + " scans left today, " +
                 shown(answer["credits"]) + " credits\n");
  return 0;
}

}  // namespace ulvenark
