/*
 * Builds the help page and the version line as complete strings, each ending in a line feed, for
 * callers to write unchanged. The site address and the version number come from the build
 * configuration.
 */
#include "cli/help.h"

#include "build_config.h"

namespace ulvenark {

std::string helpText() {
  // This is the built-in address, not settings.baseAddress: setting ULVENARK_URL changes where
  // requests go but not the links printed here.
  const std::string site = build::kSiteAddress;
  // The text is written by hand and not drawn from the command table, so a new command or option
  // must be added here too. The words ip, domain, hash and link also work as commands but have no
  // line of their own.
  return std::string(
    "ulvenark, security checks from your terminal\n"
    "\n"
    "  ulvenark lookup <ip|domain|link|hash>...   what threat lists know about it (free, instant, \"-\" reads a list)\n"
    "  ulvenark url <link>...                     open a link in our browser and judge it\n"
    "  ulvenark file <path>...                    static malware analysis, up to 100 MB\n"
    "  ulvenark email <address|domain>...         is it a disposable mail service?\n"
    "  ulvenark logs <path>...                    find an attack in up to 12 logs (\"-\" reads a pipe)\n"
    "  ulvenark parse <path>                      turn log lines into fields (--csv for a table)\n"
    "  ulvenark threat-level                      how hard the internet is attacked right now\n"
    "  ulvenark vorta [spain|eu|world]            risk of critical infrastructure failing together\n"
    "\n"
    "  ulvenark login                             save your API key\n"
    "  ulvenark account                           plan and scans left today\n"
    "  ulvenark mcp                               MCP server over stdio, for AI tools that cannot use HTTP\n"
    "  ulvenark version\n"
    "\n"
    "Options, before or after the arguments\n"
    "  --json    the full answer as JSON         --fresh   scan a link again, ignore an earlier result\n"
    "  --quiet   only the verdict\n"
    "\n"
    "Exit codes: 0 nothing bad, 1 suspicious or malicious, 2 the check could not be done.\n"
    "Without a key you get 1 scan a day. Free keys: ") +
         site + "/dashboard?tab=api" +
    "\n"
    "The key is read from ULVENARK_API_KEY or from the file \"ulvenark login\" writes.\n"
    "Guide: " +
         site + "/docs/cli\n";
}

// Serves both the version command and the --version option, so the two print the same line.
std::string versionLine() { return "ulvenark " + std::string(build::kVersion) + "\n"; }

}  // namespace ulvenark
