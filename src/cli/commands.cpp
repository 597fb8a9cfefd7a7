#include "cli/commands.h"

#include <array>

#include "checks/email.h"
#include "cli/help.h"
#include "cli/runners.h"
#include "util/fatal.h"

namespace ulvenark {

namespace {

int notAvailableYet(Context&, std::span<const std::string>) {
  die("this command is not available yet");
}

int printVersion(Context& ctx, std::span<const std::string>) {
  ctx.io.out().write(versionLine());
  return 0;
}

int printHelp(Context& ctx, std::span<const std::string>) {
  ctx.io.out().write(helpText());
  return 0;
}

int runEmail(Context& ctx, std::span<const std::string> args) {
  return each(
      ctx.settings, ctx.io, args,
      [&](const std::string& arg) { return checkEmail(ctx.api, arg); }, showEmail);
}

constexpr std::string_view kIndicator = "ip, domain, link or hash";

constexpr std::array kCommands = {
    Command{"lookup", true, kIndicator, notAvailableYet},
    Command{"ip", true, kIndicator, notAvailableYet},
    Command{"domain", true, kIndicator, notAvailableYet},
    Command{"hash", true, kIndicator, notAvailableYet},
    Command{"url", true, "link", notAvailableYet},
    Command{"link", true, "link", notAvailableYet},
    Command{"file", true, "path", notAvailableYet},
    Command{"email", true, "address or domain", runEmail},
    Command{"logs", true, "path", notAvailableYet},
    Command{"parse", true, "path", notAvailableYet},
    Command{"threat-level", false, "", notAvailableYet},
    Command{"vorta", false, "", notAvailableYet},
    Command{"account", false, "", notAvailableYet},
    Command{"login", false, "", notAvailableYet},
    Command{"mcp", false, "", notAvailableYet},
    Command{"version", false, "", printVersion},
    Command{"help", false, "", printHelp},
};

}  // namespace

const Command* findCommand(std::string_view word) {
  for (const Command& c : kCommands) {
    if (c.word == word) return &c;
  }
  return nullptr;
}

}  // namespace ulvenark
