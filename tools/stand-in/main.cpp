// ulvenark-stand-in [--port N] [--answer PATH FILE]... [--tls CERT KEY]:
// serves the stand-in service on 127.0.0.1 until SIGINT or SIGTERM, for
// trying the program by hand, for demos and for benchmarks. --answer makes the
// contents of FILE the answer to GET and POST requests for PATH (such as
// /api/v1/threat-level); --tls serves HTTPS with the certificate and key of
// those PEM files.
#include <pthread.h>
#include <signal.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "stand_in.h"

namespace {

constexpr int kDefaultPort = 8787;

struct Arguments {
  int port = kDefaultPort;
  std::vector<std::pair<std::string, std::string>> answers;  // path, file
  std::optional<ulvenark::standin::Tls> tls;
};

// The port, or -1 when the text is not one.
int parsePort(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  int port = std::stoi(text);
  return port <= 65535 ? port : -1;
}

// The arguments, or nothing when they are not understood.
std::optional<Arguments> parseArguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--port" && i + 1 < argc) {
      args.port = parsePort(argv[++i]);
      if (args.port < 0) return std::nullopt;
    } else if (option == "--answer" && i + 2 < argc) {
      args.answers.emplace_back(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (option == "--tls" && i + 2 < argc) {
      args.tls = ulvenark::standin::Tls{.certificateFile = argv[i + 1], .privateKeyFile = argv[i + 2]};
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Arguments> args = parseArguments(argc, argv);
  if (!args) {
    std::cerr << "usage: ulvenark-stand-in [--port N] [--answer PATH FILE]... [--tls CERT KEY]\n";
    return 2;
  }

  // Block the stop signals before the server's threads start, so that they
  // inherit the mask and the signals wait for sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::optional<ulvenark::standin::StandIn> server;
  if (args->tls) {
    server.emplace(*args->tls);
  } else {
    server.emplace();
  }
  ulvenark::standin::StandIn& standIn = *server;
  for (const auto& [path, file] : args->answers) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "ulvenark-stand-in: cannot read " << file << "\n";
      return 1;
    }
    std::ostringstream body;
    body << in.rdbuf();
    ulvenark::standin::Reply reply{.body = std::move(body).str()};
    standIn.setReply("GET", path, reply);
    standIn.setReply("POST", path, std::move(reply));
  }
  if (!standIn.start(args->port)) {
    std::cerr << "ulvenark-stand-in: cannot listen on 127.0.0.1:" << args->port << "\n";
    return 1;
  }
  std::cout << "ulvenark-stand-in listening on " << standIn.baseUrl() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  standIn.stop();
  return 0;
}
