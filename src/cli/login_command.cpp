#include "cli/login_command.h"

#include <cstdio>

#include "build_config.h"
#include "client/login.h"
#include "platform/system.h"
#include "present/display.h"

namespace ulvenark {

namespace {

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

}  // namespace

void login(Output& io, Api& api, std::span<const std::string> args) {
  std::string candidate = args.empty() ? askForKey(io) : args.front();
  SavedKey saved = saveCheckedKey(api, candidate);
  io.out().write("Saved to " + saved.path + ". " + str(saved.account["plan"]) + " plan, " +
                 shown(saved.account["remaining"]) + " scans left today.\n");
}

}  // namespace ulvenark
