/*
 * Takes one command line from environment and options to an exit status. run fills the settings,
 * builds the output and the client, and dispatch passes them in a Context to the command named by
 * the first positional word. Code inside the try block can give up at any depth by throwing, since
 * the handlers turn it into a message and status 2.
 */
#include "cli/app.h"

#include <exception>
#include <new>

#include "build_config.h"
#include "cli/commands.h"
#include "cli/context.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/settings.h"
#include "client/http_client.h"
#include "client/request.h"
#include "present/display.h"
#include "util/fatal.h"

namespace ulvenark {

namespace {

int dispatch(Context& ctx, const CommandLine& line) {
  if (line.positional.empty()) {
    ctx.io.out().write(helpText());
    return 0;
  }
  const std::string& word = line.positional.front();
  const Command* command = findCommand(word);
  if (command == nullptr) die("Unknown command " + word + ". See ulvenark --help");
  std::span<const std::string> args(line.positional.begin() + 1, line.positional.end());
  // Checked here so that a runner marked needsArguments can use its first argument freely. For url
  // alone the message reads: Usage: ulvenark url <link>.
  if (command->needsArguments && args.empty()) {
    die("Usage: ulvenark " + word + " <" + std::string(command->argumentName) + ">");
  }
  return command->run(ctx, args);
}

}  // namespace

int run(std::span<const std::string> words, Output::Streams streams) {
  // Start-up settings come before the command line is looked at.
  Settings settings;
  settings.baseAddress = env("ULVENARK_URL", build::kSiteAddress);
  // Changes settings by reference, so it has to run before Output takes quiet and json from them.
  CommandLine line = scanOptions(words, settings);
  Output io(streams, colorWanted(streams.stdoutIsTerminal),
            {.quiet = settings.quiet, .json = settings.jsonOut});
  try {
    switch (line.action) {
      case CommandLine::Action::Help:
        io.out().write(helpText());
        return 0;
      case CommandLine::Action::Version:
        io.out().write(versionLine());
        return 0;
      case CommandLine::Action::UnknownOption:
        die("Unknown option " + line.unknownOption + ". See ulvenark --help");
      case CommandLine::Action::Run:
        break;
    }
    // Help, version and unknown options have left the switch by now, so they never create an HTTP
    // client.
    HttpClient http;
    Api api(http, settings.baseAddress);
    Context ctx{settings, io, api, systemClock()};
    return dispatch(ctx, line);
  } catch (const FatalError& fatal) {
    io.err().write(fatal.message + "\n");
    return 2;
  } catch (const std::bad_alloc&) {
    // A fixed text: writing it needs no memory.
    io.err().write("out of memory\n");
    // This handler must stay ahead of the one for std::exception, from which bad_alloc derives.
    return 2;
  } catch (const std::exception& unexpected) {
    // Ending here, not in terminate, leaves no core file to hold the key.
    io.err().write(sanitize(unexpected.what()) + "\n");
    return 2;
  }
}

}  // namespace ulvenark
