#pragma once
// A bare TCP listener for end-to-end tests that need what an HTTP server
// library does not do: faults on the wire, or counting connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

// The bytes of one connection, read as far as a request needs them.
class Incoming {
 public:
  explicit Incoming(int fd) : fd_(fd) {}

  // Up to and including `end`; nothing when the peer stops sending first.
  std::optional<std::string> until(std::string_view end) {
    std::size_t from = 0;
    std::size_t at;
    while ((at = held_.find(end, from)) == std::string::npos) {
      from = held_.size() < end.size() ? 0 : held_.size() - end.size() + 1;
      if (!more()) return std::nullopt;
    }
    return take(at + end.size());
  }

  std::optional<std::string> exactly(std::size_t count) {
    while (held_.size() < count) {
      if (!more()) return std::nullopt;
    }
    return take(count);
  }

 private:
  bool more() {
    char buffer[65536];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    held_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  std::string take(std::size_t count) {
    std::string front = held_.substr(0, count);
    held_.erase(0, count);
    return front;
  }

  int fd_;
  std::string held_;
};

struct RawRequest {
  std::string head;  // the request line and header lines, with the empty line
  std::string body;  // free of chunked coding
};

// One request read whole, its body by its length or in chunked coding;
// nothing when the connection ends first. Header names are matched as
// this program's client writes them.
inline std::optional<RawRequest> receiveRequest(Incoming& in) {
  std::optional<std::string> head = in.until("\r\n\r\n");
  if (!head) return std::nullopt;
  RawRequest request{*head, ""};
  if (std::size_t at = head->find("\r\nContent-Length: "); at != std::string::npos) {
    std::optional<std::string> body = in.exactly(std::strtoull(head->c_str() + at + 18, nullptr, 10));
    if (!body) return std::nullopt;
    request.body = *body;
  } else if (head->find("\r\nTransfer-Encoding: chunked\r\n") != std::string::npos) {
    for (;;) {
      std::optional<std::string> size = in.until("\r\n");
      if (!size) return std::nullopt;
      std::size_t count = std::strtoull(size->c_str(), nullptr, 16);
      std::optional<std::string> chunk = in.exactly(count + 2);  // and its CRLF
      if (!chunk) return std::nullopt;
      if (count == 0) break;
      request.body += chunk->substr(0, count);
    }
  }
  return request;
}

}  // namespace ulvenark::e2e
