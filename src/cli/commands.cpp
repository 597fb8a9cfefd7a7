#include "cli/commands.h"

#include <array>

#include "bridge/bridge.h"
#include "checks/account.h"
#include "checks/email.h"
#include "checks/file.h"
#include "checks/indicator_list.h"
#include "checks/logs.h"
#include "checks/lookup.h"
#include "checks/parse.h"
#include "checks/threat.h"
#include "checks/url.h"
#include "cli/help.h"
#include "cli/login_command.h"
#include "cli/runners.h"

namespace ulvenark {

namespace {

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
      [&](const std::string& arg) { return checkEmail(ctx.api, arg); },
      {.status = emailStatus, .render = showEmail});
}

// Arguments and the output options do not apply: the bridge talks JSON-RPC on
// standard input and output.
int runMcp(Context& ctx, std::span<const std::string>) {
  bridge(0, ctx.io.out(), [&](std::string_view message, AnswerQueue& answers) {
    return relay(ctx.api.http(), ctx.settings.baseAddress, message, answers);
  });
  return 0;
}

int runFile(Context& ctx, std::span<const std::string> args) {
  return each(
      ctx.settings, ctx.io, args,
      [&](const std::string& path) { return scanFile(ctx.io, ctx.api, path); },
      {.status = fileStatus, .render = showFile});
}

int runLogin(Context& ctx, std::span<const std::string> args) {
  login(ctx.io, ctx.api, args);
  return 0;
}

int runAccount(Context& ctx, std::span<const std::string>) {
  return single(ctx.settings, ctx.io, getAccount(ctx.api), {.render = showAccount});
}

int runURL(Context& ctx, std::span<const std::string> args) {
  return each(
      ctx.settings, ctx.io, args,
      [&](const std::string& link) {
        return scanLink(ctx.api, ctx.io, ctx.clock, ctx.settings.fresh, link);
      },
      {.status = urlStatus, .render = showURL});
}

int runThreatLevel(Context& ctx, std::span<const std::string>) {
  return single(ctx.settings, ctx.io, fetchThreatLevel(ctx.api), {.render = showThreat});
}

int runVorta(Context& ctx, std::span<const std::string> args) {
  return single(ctx.settings, ctx.io, fetchRisk(ctx.api, args), {.render = showRisk});
}

int runLookup(Context& ctx, std::span<const std::string> args) {
  // A lone "-" reads the indicators from standard input; beside others it is
  // an indicator like any other.
  IndicatorList fromInput;
  if (args.size() == 1 && args[0] == "-") {
    fromInput = readList(0);  // standard input
    args = fromInput.indicators;
  }
  Lookups lookups(ctx.api, ctx.clock);
  bool stopped = false;
  int status = each(
      ctx.settings, ctx.io, args,
      [&](const std::string& indicator) {
        Expected<DecodedAnswer> answer = lookups.lookupOne(indicator);
        stopped = !answer && stopsTheRun(answer.error());
        return answer;
      },
      {.status = lookupStatus, .render = showLookup});
  // What was read has been looked up, but a list cut short must not pass for
  // a clean one; a stop code has ended the run before that is told.
  if (!stopped && !fromInput.cutShort.empty()) {
    ctx.io.err().write(fromInput.cutShort + "\n");
    return 2;
  }
  return status;
}

int runLogs(Context& ctx, std::span<const std::string> args) {
  return single(ctx.settings, ctx.io, analyzeLogs(ctx.api, ctx.io, args),
                {.status = logsStatus, .render = showLogs});
}

int runParse(Context& ctx, std::span<const std::string> args) {
  return single(ctx.settings, ctx.io, parseLog(ctx.api, ctx.io, args.front()),
                {.render = [&](Output& io, const DecodedAnswer& answer) {
                  showParse(io, answer, ctx.settings.csv);
                }});
}

constexpr std::string_view kIndicator = "ip, domain, link or hash";

// Several words may share a runner: ip, domain and hash behave exactly like lookup and do not
// restrict the kind of indicator, and link is the same as url. Rows with false leave the argument
// name empty, because dispatch prints it only when arguments are required.
constexpr std::array kCommands = {
    Command{"lookup", true, kIndicator, runLookup},
    Command{"ip", true, kIndicator, runLookup},
    Command{"domain", true, kIndicator, runLookup},
    Command{"hash", true, kIndicator, runLookup},
    Command{"url", true, "link", runURL},
    Command{"link", true, "link", runURL},
    Command{"file", true, "path", runFile},
    Command{"email", true, "address or domain", runEmail},
    Command{"logs", true, "path", runLogs},
    Command{"parse", true, "path", runParse},
    Command{"threat-level", false, "", runThreatLevel},
    Command{"vorta", false, "", runVorta},
    Command{"account", false, "", runAccount},
    Command{"login", false, "", runLogin},
    Command{"mcp", false, "", runMcp},
    Command{"version", false, "", printVersion},
    Command{"help", false, "", printHelp},
};

}  // namespace

const Command* findCommand(std::string_view word) {
  for (const Command& c : kCommands) {
    // The loop must go by reference: the pointer then refers to the table itself, which lives as
    // long as the program, and not to a copy that is gone on return.
    if (c.word == word) return &c;
  }
  return nullptr;
}

}  // namespace ulvenark
