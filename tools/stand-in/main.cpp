// ulvenark-stand-in: serves the stand-in service on 127.0.0.1 until SIGINT or
// SIGTERM, for trying the program by hand, for demos and for benchmarks.
// `--help` tells its options and what its answers follow.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "stand_in.h"
#include "test_indicators.h"

namespace {

using namespace ulvenark::standin;

// helpText() spells out both defaults in its literals, so a change here has to be made there too.
constexpr int kDefaultPort = 8787;
constexpr int kDefaultScanPolls = 2;

// What the command line asked for; the initial values stand for options that were not given.
// Without tls the service speaks plain HTTP.
struct Arguments {
  bool help = false;
  int port = kDefaultPort;
  bool background = false;
  int scanPolls = kDefaultScanPolls;
  std::vector<std::pair<std::string, std::string>> answers;  // path, file
  std::optional<Tls> tls;
};

// The number, at most `most`, or -1 when the text is not one.
int parseNumber(const std::string& text, int most) {
  // Digits alone are accepted, so a sign, a space or trailing text gives -1. The limit of five
  // digits keeps std::stoi from overflowing: 70000 still parses and is then refused by the bound
  // of 65535.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  int number = std::stoi(text);
  return number <= most ? number : -1;
}

// The arguments, or nothing when they are not understood.
std::optional<Arguments> parseArguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      // Parsing goes on after this, so an unknown option later in the line still wins and the help
      // is not shown.
      args.help = true;
    } else if (option == "--port" && i + 1 < argc) {
      args.port = parseNumber(argv[++i], 65535);
      if (args.port < 0) return std::nullopt;
    } else if (option == "--scan-polls" && i + 1 < argc) {
      args.scanPolls = parseNumber(argv[++i], 20);
      if (args.scanPolls < 0) return std::nullopt;
    } else if (option == "--background") {
      args.background = true;
    } else if (option == "--answer" && i + 2 < argc) {
      args.answers.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (option == "--tls" && i + 2 < argc) {
      args.tls = Tls{.certificateFile = argv[i + 1], .privateKeyFile = argv[i + 2]};
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return args;
}

constexpr const char* kUsage =
    "usage: ulvenark-stand-in [--port N] [--background] [--scan-polls N] [--answer PATH FILE]...\n"
    "                         [--tls CERT KEY] [--help]\n";

const char* verdictName(Verdict verdict) {
  // Without a default label a compiler can point out a verdict added later. The return after the
  // switch serves clean and keeps a result for any other value.
  switch (verdict) {
    case Verdict::malicious:
      return "malicious";
    case Verdict::suspicious:
      return "suspicious";
    case Verdict::unknown:
      return "unknown";
    case Verdict::clean:
      break;
  }
  return "clean";
}

std::string helpText() {
  std::ostringstream text;
  text << kUsage
       << "\n"
          "A local stand-in for the Ulvenark service with made-up answers, on 127.0.0.1\n"
          "until SIGINT or SIGTERM. Point the program at it with\n"
          "ULVENARK_URL=http://127.0.0.1:PORT.\n"
          "\n"
          "Options:\n"
          "  --port N            listen on port N (default 8787; 0 picks a free port,\n"
          "                      named in the line \"ulvenark-stand-in listening on URL\")\n"
          "  --background        return as soon as it listens and leave it serving;\n"
          "                      its process id is the only thing written to standard\n"
          "                      output (stop it with kill)\n"
          "  --scan-polls N      polls of a link scan before it finishes (default 2; the\n"
          "                      program waits 3 seconds before each; 0 finishes it at once)\n"
          "  --answer PATH FILE  answer GET and POST requests for PATH (such as\n"
          "                      /api/v1/threat-level) with the contents of FILE; may repeat\n"
          "  --tls CERT KEY      serve HTTPS with the certificate and key of these PEM files\n"
          "  --help, -h          show this text\n"
          "\n"
          "Test indicators: a lookup (also through MCP), a link scan and a file scan\n"
          "(of the file's content) give the verdict of the first of these found in what\n"
          "they check, letter case as written; \"ULVENARK-TEST-MALWARE\" is the file marker:\n";
  // Lists the table itself, so an indicator added there appears in the help without a change here.
  // The width applies to one item only and is set again for each row.
  for (const TestIndicator& indicator : kTestIndicators) {
    text << "  " << std::left << std::setw(24) << indicator.text << verdictName(indicator.verdict)
         << "\n";
  }
  text << "  " << std::left << std::setw(24) << "anything else" << "clean (\"safe\" for a link)\n"
       << "\n"
          "A link scanned before gives its earlier scan again, unless --fresh asks for a\n"
          "new one. Disposable mail domains: mailinator.example, tempmail.example,\n"
          "trashbox.example.\n"
          "\n"
          "Test keys (ULVENARK_API_KEY or login): these two, and any key of their form\n"
          "(68 characters, the same first four), which is accepted; a key of any other\n"
          "form is refused (\"bad_key\"), through MCP too.\n"
       << "  " << refusedKey() << "\n      refused (\"bad_key\")\n"
       << "  " << limitedKey() << "\n      no scans left today (\"limit\"); its account shows 0 left\n";
  return text.str();
}

// Leaves the server running in a child process of its own, the parent
// writing its process id and ending. The socket already listens, so that a
// command right after the parent ends is answered.
void goToBackground() {
  pid_t child = fork();
  if (child < 0) {
    std::perror("ulvenark-stand-in: fork");
    std::exit(1);
  }
  if (child > 0) {
    // The flush by std::endl matters: std::_Exit() below leaves buffered output unwritten and runs
    // no exit handlers.
    std::cout << child << std::endl;
    std::_Exit(0);
  }
  // A session of its own detaches the child from the terminal, so Ctrl-C there does not reach it.
  // The call needs a process that does not lead its group, which a freshly forked child does not.
  setsid();
  int devNull = open("/dev/null", O_RDWR);
  // Lets go of the inherited streams. A shell that captures the process id would otherwise wait
  // for the end of output for as long as the child runs.
  for (int fd : {0, 1, 2}) dup2(devNull, fd);
  // The extra descriptor is no longer needed, unless it is itself one of the three.
  if (devNull > 2) close(devNull);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Arguments> args = parseArguments(argc, argv);
  if (!args) {
    std::cerr << kUsage << "ulvenark-stand-in --help tells more.\n";
    // Status 2 marks arguments that were not understood, 1 a failure to read a file, listen or
    // fork, so a script can tell them apart.
    return 2;
  }
  if (args->help) {
    std::cout << helpText();
    return 0;
  }

  // Block the stop signals before the server's threads start, so that they
  // inherit the mask and the signals wait for sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A child made by fork inherits the mask as well, so sigwait works the same in the background.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // An optional lets either constructor build the server in place, while the code below stays the
  // same for HTTP and HTTPS.
  std::optional<StandIn> server;
  if (args->tls) {
    server.emplace(*args->tls);
  } else {
    server.emplace();
  }
  StandIn& standIn = *server;
  standIn.setScanPolls(args->scanPolls);
  // Files are read whole before the port is opened: an unreadable one ends the program before
  // anything is served, and later changes to a file have no effect.
  for (const auto& [path, file] : args->answers) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "ulvenark-stand-in: cannot read " << file << "\n";
      return 1;
    }
    std::ostringstream body;
    body << in.rdbuf();
    Reply reply{.body = std::move(body).str()};
    standIn.setReply("GET", path, reply);
    // Only the last use may move the reply, as it is left without its body.
    standIn.setReply("POST", path, std::move(reply));
  }
  // Comes before the fork and the printed address: a port that is taken is then reported by the
  // command itself with status 1, and with port 0 the real number is known when the address is
  // printed.
  if (!standIn.listen(args->port)) {
    std::cerr << "ulvenark-stand-in: cannot listen on 127.0.0.1:" << args->port << "\n";
    return 1;
  }
  if (args->background) {
    goToBackground();  // before any thread starts: a fork keeps only its caller's
  } else {
    std::cout << "ulvenark-stand-in listening on " << standIn.baseUrl() << std::endl;
  }
  // Returns while requests are answered on other threads, which leaves this one free to wait for a
  // signal.
  standIn.serve();

  int received = 0;
  // A stop signal that came in since the mask was set is still pending and is taken here at once,
  // so it is not lost during start-up.
  sigwait(&stopSignals, &received);
  standIn.stop();
  return 0;
}
