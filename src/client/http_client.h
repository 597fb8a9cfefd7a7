#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ca_roots.h"
#include "util/error.h"
#include "util/expected.h"

namespace ulvenark {

// A request body that the exchange pulls while it sends.
class BodySource {
 public:
  virtual ~BodySource() = default;
  // Copies up to `cap` bytes into `buf` and gives how many; 0 at the end. An
  // error ends the exchange and becomes the failure's cause.
  virtual Expected<std::size_t> read(char* buf, std::size_t cap) = 0;
  // The length when it is known before sending; without one the body goes out
  // in chunked coding.
  virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
};

// A body held in memory, of known length. The bytes must outlive the exchange.
class MemoryBody final : public BodySource {
 public:
  explicit MemoryBody(std::string_view bytes) : bytes_(bytes) {}
  Expected<std::size_t> read(char* buf, std::size_t cap) override;
  std::optional<std::uint64_t> size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

struct HttpRequest {
  std::string_view method;           // "GET", "POST"
  std::string url;                   // the full address
  std::vector<std::string> headers;  // whole lines, "Name: value"
  BodySource* body = nullptr;        // none: no body
};

// Takes an answer as it arrives. Returning false from either function stops
// the transfer; the exchange then ends without a failure.
class HttpReceiver {
 public:
  virtual ~HttpReceiver() = default;
  // Once, when the header of the final answer has arrived and before any body
  // byte. `contentType` is the first Content-Type value, empty without one;
  // `length` the body's declared length, when it has one.
  virtual bool start(int status, std::string_view contentType, std::optional<std::uint64_t> length) = 0;
  // The body, free of transfer coding, in pieces as they arrive.
  virtual bool body(std::string_view chunk) = 0;
  // Asked about once a second while the exchange waits, and often while it
  // moves: whether the answer is still wanted at all.
  virtual bool wanted() { return true; }
};

struct HttpFailure {
  enum class Kind {
    NoRequest,  // no request can be formed: a malformed address, a scheme other
                // than http and https, a line break in a header value
    Transport,  // the exchange failed: connection, name look-up, TLS, time-out,
                // reading the request body
  };
  Kind kind;
  Error cause;  // the bare text of what went wrong, or the body source's error
};

// The one HTTP client of the process, made before any thread starts and shared
// by all of them. Every exchange has 200 seconds in all; redirects are not
// followed; no cookies are kept; proxies come from the environment;
// certificates are checked against the system's roots (see ca_roots.h) and
// HTTPS speaks TLS 1.2 or newer; HTTP/1.1 is spoken. Open connections are
// kept for later exchanges, on any thread. What the HTTP library says of a
// failure is made safe for the terminal.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Runs one exchange, feeding the answer to `receiver`. Gives nothing when the
  // answer arrived whole or the receiver stopped it. A failure after the
  // receiver's start means the body broke off. Safe to call from several
  // threads at once.
  std::optional<HttpFailure> exchange(const HttpRequest& request, HttpReceiver& receiver);

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
  platform::CaRoots caRoots_;
};

}  // namespace ulvenark
