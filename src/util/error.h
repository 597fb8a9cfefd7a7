#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ulvenark {

// An expected failure. Its message reaches the user unchanged. An error of the
// service (an answer with status 300 or more) also carries the service's reason
// code; a wrapping error keeps its cause so callers can still examine it.
class Error {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}

  // An error answer of the service: `msg` is shown, `code` is its reason code.
  static Error api(std::string msg, std::string code) {
    Error e(std::move(msg));
    e.code_ = std::move(code);
    return e;
  }
  // A new error with its own message that keeps `cause` attached.
  static Error wrap(std::string message, Error cause) {
    Error e(std::move(message));
    e.cause_ = std::make_shared<const Error>(std::move(cause));
    return e;
  }

  const std::string& message() const { return message_; }
  bool isApi() const { return code_.has_value(); }
  // The service's reason code; empty unless isApi().
  const std::string& code() const {
    static const std::string empty;
    return code_ ? *code_ : empty;
  }
  const Error* cause() const { return cause_.get(); }

  // This error or the first error it wraps that is a service error, or null.
  const Error* findApi() const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
      if (e->isApi()) return e;
    }
    return nullptr;
  }

 private:
  std::string message_;
  std::optional<std::string> code_;
  std::shared_ptr<const Error> cause_;
};

}  // namespace ulvenark
