#include "stand_in.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <thread>

#include "routes.h"

namespace ulvenark::standin {
namespace {

// httplib labels a body without a Content-Type as text/plain; this private
// header asks the post-routing step to take the label off again.
constexpr const char* kNoContentType = "X-Stand-In-No-Content-Type";

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string routeKey(const std::string& method, const std::string& path) {
  return method + " " + path;
}

ReceivedRequest record(const httplib::Request& req) {
  // httplib files the peer's addresses among the headers; they were not sent.
  static const std::string kPseudoHeaders[] = {"LOCAL_ADDR", "LOCAL_PORT", "REMOTE_ADDR",
                                               "REMOTE_PORT"};
  ReceivedRequest request;
  request.method = req.method;
  // The target keeps the path and query exactly as the client escaped them.
  std::size_t question = req.target.find('?');
  request.path = req.target.substr(0, question);
  if (question != std::string::npos) request.query = req.target.substr(question + 1);
  for (const auto& [name, value] : req.headers) {
    if (std::ranges::find(kPseudoHeaders, name) != std::end(kPseudoHeaders)) continue;
    request.headers.emplace(lowerCase(name), value);
  }
  request.body = req.body;
  for (const auto& [name, part] : req.files) {
    request.form.push_back({name, part.filename, part.content_type, part.content});
  }
  return request;
}

// Sends the chunks as their pauses run out; with cutMidBody the connection is
// cut where the body would end.
void streamChunks(const Reply& reply, httplib::Response& res) {
  auto chunks = std::make_shared<const std::vector<Chunk>>(reply.chunks);
  auto next = std::make_shared<std::size_t>(0);
  auto sent = std::make_shared<std::size_t>(0);  // times the next chunk went out
  res.set_chunked_content_provider(
      reply.contentType, [chunks, next, sent, cut = reply.cutMidBody](std::size_t, httplib::DataSink& sink) {
        if (*next == chunks->size()) {
          if (cut) return false;
          sink.done();
          return true;
        }
        const Chunk& chunk = (*chunks)[*next];
        if (*sent == 0) std::this_thread::sleep_for(chunk.pause);
        if (++*sent >= chunk.times) {
          ++*next;
          *sent = 0;
        }
        return sink.write(chunk.bytes.data(), chunk.bytes.size());
      });
}

void writeReply(const Reply& reply, httplib::Response& res) {
  std::this_thread::sleep_for(reply.delay);
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.contentType.empty()) res.set_header(kNoContentType, "1");
  if (!reply.chunks.empty()) {
    streamChunks(reply, res);
    return;
  }
  if (!reply.cutMidBody) {
    res.set_content(reply.body, reply.contentType);
    return;
  }
  // The length announces the whole body; the provider stops at half of it,
  // which makes httplib close the connection.
  auto body = std::make_shared<const std::string>(reply.body);
  std::size_t half = body->size() / 2;
  res.set_content_provider(
      body->size(), reply.contentType,
      [body, half](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset >= half) return false;
        sink.write(body->data() + offset, half - offset);
        return true;
      });
}

}  // namespace

std::string ReceivedRequest::header(const std::string& name) const {
  auto found = headers.find(lowerCase(name));
  return found == headers.end() ? std::string() : found->second;
}

bool ReceivedRequest::hasHeader(const std::string& name) const {
  return headers.contains(lowerCase(name));
}

struct StandIn::Impl {
  Impl(std::unique_ptr<httplib::Server> s, std::string sc)
      : server(std::move(s)), scheme(std::move(sc)) {}

  std::unique_ptr<httplib::Server> server;
  std::string scheme;
  std::thread thread;
  int port = 0;
  socket_t listener = INVALID_SOCKET;
  mutable std::mutex mutex;
  std::vector<ReceivedRequest> received;
  std::map<std::string, Handler> overrides;  // by routeKey
  LinkScans scans;

  void answer(const httplib::Request& req, httplib::Response& res) {
    ReceivedRequest request = record(req);
    Handler handler;
    {
      std::lock_guard lock(mutex);
      received.push_back(request);
      auto found = overrides.find(routeKey(request.method, request.path));
      if (found != overrides.end()) handler = found->second;
    }
    writeReply(handler ? handler(request) : defaultReply(request, scans), res);
  }
};

StandIn::StandIn()
    : StandIn(std::make_unique<Impl>(std::make_unique<httplib::Server>(), "http")) {}

namespace {

std::unique_ptr<httplib::Server> tlsServer(const Tls& tls) {
  auto server = std::make_unique<httplib::SSLServer>(tls.certificateFile.c_str(),
                                                     tls.privateKeyFile.c_str());
  if (tls.outdatedOnly) {
    // Security level 0 lets TLS 1.1 and its SHA-1 signatures through here.
    SSL_CTX* context = server->ssl_context();
    SSL_CTX_set_security_level(context, 0);
    SSL_CTX_set_min_proto_version(context, TLS1_VERSION);
    SSL_CTX_set_max_proto_version(context, TLS1_1_VERSION);
  }
  return server;
}

}  // namespace

StandIn::StandIn(const Tls& tls)
    : StandIn(std::make_unique<Impl>(tlsServer(tls), "https")) {}

StandIn::StandIn(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  httplib::Server& server = *impl_->server;
  server.set_tcp_nodelay(true);
  // httplib's default also sets SO_REUSEPORT, which lets a second server bind
  // the same port and take part of the connections; a busy port must fail.
  server.set_socket_options([impl = impl_.get()](socket_t sock) {
    int on = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    impl->listener = sock;
  });
  // Keep-alive connections hold a worker each; the bridge runs several
  // exchanges at once, so the default eight workers are too few.
  server.new_task_queue = [] { return new httplib::ThreadPool(32); };
  server.set_keep_alive_max_count(1000);
  // The largest upload the program sends is 99 MiB plus its form.
  server.set_payload_max_length(std::size_t{128} << 20);
  auto answer = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
    impl->answer(req, res);
  };
  server.Get(".*", answer);
  server.Post(".*", answer);
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.has_header(kNoContentType)) return;
    res.headers.erase(kNoContentType);
    res.headers.erase("Content-Type");
  });
}

StandIn::~StandIn() { stop(); }

bool StandIn::start(int port) {
  if (!listen(port)) return false;
  serve();
  return true;
}

bool StandIn::listen(int port) {
  httplib::Server& server = *impl_->server;
  if (!server.is_valid()) return false;  // an unreadable certificate or key
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port < 0) return false;
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    return false;
  }
  impl_->port = port;
  // httplib listens with a backlog of 5; the bridge opens eight connections
  // at once, and those beyond the backlog would wait a second for a retry.
  ::listen(impl_->listener, SOMAXCONN);
  return true;
}

void StandIn::serve() {
  httplib::Server& server = *impl_->server;
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  // A stop() before the server runs would be lost and the thread never end.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StandIn::stop() {
  if (!impl_->thread.joinable()) return;
  impl_->server->stop();
  impl_->thread.join();
}

int StandIn::port() const { return impl_->port; }

std::string StandIn::baseUrl() const {
  return impl_->scheme + "://127.0.0.1:" + std::to_string(impl_->port);
}

void StandIn::setScanPolls(int polls) {
  std::lock_guard lock(impl_->scans.mutex);
  impl_->scans.pollsToFinish = polls;
}

void StandIn::setReply(const std::string& method, const std::string& path, Reply reply) {
  setHandler(method, path, [reply = std::move(reply)](const ReceivedRequest&) { return reply; });
}

void StandIn::setHandler(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->overrides[routeKey(method, path)] = std::move(handler);
}

std::vector<ReceivedRequest> StandIn::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

void StandIn::clearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->received.clear();
}

}  // namespace ulvenark::standin
