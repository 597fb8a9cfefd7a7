#include "cli/login_command.h"

#include <string_view>

#include "build_config.h"
#include "checks/account.h"
#include "client/login.h"
#include "client/read_input.h"
#include "platform/system.h"
#include "present/text.h"

namespace ulvenark {

namespace {

// One line of standard input with its line feed, or up to the end of input,
// however long; a read error keeps what came before it.
std::string readKeyLine() {
  PastedKey key;
  char buffer[4096];
  readPieces(0, buffer, [&](std::string_view piece) {
    std::size_t end = piece.find('\n');
    key.add(piece.substr(0, end == std::string_view::npos ? end : end + 1));
    return end == std::string_view::npos;
  });
  return key.candidate();
}

// At a terminal the key is not shown while it is pasted; echo goes off before
// the prompt appears, so nothing typed after the prompt is ever shown.
std::string askForKey(Output& io) {
  platform::HiddenInput hidden(0);
  io.out().write(std::string("Create a key at ") + build::kSiteAddress +
                 "/dashboard?tab=api and paste it here: ");
  std::string line = readKeyLine();
  if (hidden.active()) io.out().write("\n");  // the line end the terminal did not show
  return line;
}

}  // namespace

void login(Output& io, Api& api, std::span<const std::string> args) {
  std::string candidate = args.empty() ? askForKey(io) : args.front();
  SavedKey saved = saveCheckedKey(candidate, [&api] { return getAccount(api); });
  Line line(io);
  line.text("Saved to " + saved.path + ". ").shown(saved.account["plan"]).text(" plan, ");
  line.shownOrNil(saved.account["remaining"]).text(" scans left today.").end();
}

}  // namespace ulvenark
