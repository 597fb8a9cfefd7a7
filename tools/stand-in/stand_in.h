#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A local stand-in for the security-check service: an HTTP server on
// 127.0.0.1 that answers like the service, deterministically. Tests start it
// on a free port, replace the answer of any route, and inspect the requests it
// received.
namespace ulvenark::standin {

// A piece of a streamed answer body, sent after a pause.
struct Chunk {
  std::chrono::milliseconds pause{0};
  std::string bytes{};  // not empty
  // Sent this many times over: a huge body without holding it, so that the
  // memory of a program under test is its own.
  std::size_t times = 1;
};

// Members all have initialisers, so designated initialisers may leave any out.
struct Reply {
  int status = 200;
  std::string body{};
  std::string contentType = "application/json";  // empty: no Content-Type header
  std::vector<std::pair<std::string, std::string>> headers{};
  std::chrono::milliseconds delay{0};  // waited before the answer is sent
  // When set, only the first half of the body is sent and then the connection
  // is cut; with chunks, all of them are sent and then the connection is cut.
  bool cutMidBody = false;
  // When not empty, the body goes out in these pieces, in chunked coding, each
  // after its pause; `body` is not sent.
  std::vector<Chunk> chunks{};
};

// One part of a multipart/form-data body.
struct FormPart {
  std::string name;
  std::string filename;  // as written in the part's header, escapes included
  std::string contentType;
  std::string content;
};

struct ReceivedRequest {
  std::string method;
  std::string path;   // without the query, as sent (not decoded)
  std::string query;  // the raw query text after "?", empty when none
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;   // empty for multipart/form-data, which arrives parsed in `form`
  std::vector<FormPart> form;

  // The first value of a header (name in any case), or empty.
  std::string header(const std::string& name) const;
  bool hasHeader(const std::string& name) const;
};

// A certificate and its private key, PEM files, for serving HTTPS.
struct Tls {
  std::string certificateFile;
  std::string privateKeyFile;
  bool outdatedOnly = false;  // speaks TLS 1.1 at most, as an outdated server does
};

class StandIn {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  StandIn();  // answers the service's routes with its default, plausible answers
  explicit StandIn(const Tls& tls);  // the same over HTTPS
  ~StandIn();  // stops the server and waits for it
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  // Binds 127.0.0.1 (port 0 picks a free one) and serves on a thread of its
  // own; returns once the server accepts connections, or false when the port
  // cannot be bound.
  bool start(int port = 0);
  // start() in two steps: listen() binds and listens, so that connections
  // wait in the queue from then on, and serve() starts the thread (which a
  // process may do after it has forked).
  bool listen(int port);
  void serve();
  void stop();
  int port() const;
  std::string baseUrl() const;  // "http://127.0.0.1:<port>", or https

  // Replaces the answer for one method and path (the path without query, such
  // as "/api/v1/email"); also adds routes the service does not have.
  void setReply(const std::string& method, const std::string& path, Reply reply);
  void setHandler(const std::string& method, const std::string& path, Handler handler);

  // How many polls a link scan takes to finish: 2 unless set; 0 finishes it
  // at once.
  void setScanPolls(int polls);

  // Every request received so far, in order of arrival.
  std::vector<ReceivedRequest> requests() const;
  void clearRequests();

 private:
  struct Impl;
  explicit StandIn(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace ulvenark::standin
