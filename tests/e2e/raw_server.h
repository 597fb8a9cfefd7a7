#pragma once
// A bare TCP listener for end-to-end tests that need what an HTTP server
// library does not do: faults on the wire, or counting connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>

namespace ulvenark::e2e {

// A listener on 127.0.0.1 that hands every connection to `serve`, one
// at a time.
class RawServer {
 public:
  explicit RawServer(std::function<void(int)> serve) : serve_(std::move(serve)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this] {
      for (int fd; (fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        serve_(fd);
        close(fd);
      }
    });
  }
  ~RawServer() {
    shutdown(listener_, SHUT_RDWR);  // ends the accept loop
    thread_.join();
    close(listener_);
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::function<void(int)> serve_;
  int listener_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

// Reads until `count` bytes have come or the peer stops sending.
inline std::string receive(int fd, std::size_t count) {
  std::string got;
  char buffer[16384];
  while (got.size() < count) {
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// Reads up to the end of the request's header block.
inline void receiveHeader(int fd) {
  std::string got;
  while (got.find("\r\n\r\n") == std::string::npos) {
    std::string more = receive(fd, 1);
    if (more.empty()) return;
    got += more;
  }
}

}  // namespace ulvenark::e2e
