// ulvenark-stand-in [--port N]: serves the stand-in service on 127.0.0.1
// until SIGINT or SIGTERM, for trying the program by hand and for demos.
#include <pthread.h>
#include <signal.h>
#include <iostream>
#include <string>

#include "stand_in.h"

namespace {

constexpr int kDefaultPort = 8787;

// The port from the command line, or -1 when the arguments are not understood.
int parsePort(int argc, char** argv) {
  if (argc == 1) return kDefaultPort;
  if (argc != 3 || std::string(argv[1]) != "--port") return -1;
  std::string text = argv[2];
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  int port = std::stoi(text);
  return port <= 65535 ? port : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int port = parsePort(argc, argv);
  if (port < 0) {
    std::cerr << "usage: ulvenark-stand-in [--port N]\n";
    return 2;
  }

  // Block the stop signals before the server's threads start, so that they
  // inherit the mask and the signals wait for sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ulvenark::standin::StandIn standIn;
  if (!standIn.start(port)) {
    std::cerr << "ulvenark-stand-in: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::cout << "ulvenark-stand-in listening on " << standIn.baseUrl() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  standIn.stop();
  return 0;
}
