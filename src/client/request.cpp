#include "client/request.h"

#include <optional>
#include <utility>

#include "build_config.h"
#include "client/base_address.h"
#include "client/capped_body.h"
#include "client/api_key.h"
#include "platform/system.h"
#include "json/display_form.h"
#include "json/writer.h"

namespace ulvenark {

namespace {

// Keeps the answer's status and its body up to the end of the first JSON
// value, checking the value as it arrives.
class AnswerReader final : public HttpReceiver {
 public:
  bool start(int status, std::string_view, std::optional<std::uint64_t> length) override {
    status_ = status;
    body_.expect(length);
    return true;
  }
  bool body(std::string_view chunk) override {
    bool room = body_.append(chunk);
    std::string& bytes = body_.bytes();
    switch (scanner_.scan(bytes.data(), bytes.size())) {
      case Scanner::Result::NeedMore:
        return room;
      case Scanner::Result::Invalid:
        return false;
      case Scanner::Result::Done:
        // An answer that ends where its length says is read to its end, which
        // keeps the connection for the next exchange; one that goes on is not
        // waited for.
        return body_.whole();
    }
    return false;
  }

  const std::optional<int>& status() const { return status_; }

  // The answer, once the exchange is over; nothing when the body does not
  // start with one whole JSON value.
  std::optional<Value> value() {
    std::string& bytes = body_.bytes();
    if (scanner_.finish(bytes.data(), bytes.size()) != Scanner::Result::Done) return std::nullopt;
    return documentOf(std::move(bytes), scanner_);
  }

 private:
  std::optional<int> status_;
  CappedBody body_;
  Scanner scanner_{kDocumentScan};
};

std::vector<std::string> headerLines(std::string_view contentType) {
  std::vector<std::string> lines;
  if (!contentType.empty()) lines.push_back("Content-Type: " + std::string(contentType));
  lines.push_back("User-Agent: ulvenark-cli/" + std::string(build::kVersion) + " (" + platform::osName() +
                  ")");
  if (std::string apiKey = key(); !apiKey.empty()) lines.push_back("x-api-key: " + apiKey);
  return lines;
}

// The answer when the body starts with one JSON object (or null); the service's
// error when the status says so.
Expected<DecodedAnswer> decodeAnswer(int status, std::optional<Value> answer) {
  if (!answer || !(answer->isObject() || answer->isAbsent())) {
    return Error("the server answered " + std::to_string(status) + ", try again in a minute");
  }
  if (status < 300) return std::move(*answer);
  std::string msg = str((*answer)["error"]);
  if (std::string keys = str((*answer)["keys"]); !keys.empty()) msg += " " + keys;
  return Error::api(std::move(msg), str((*answer)["code"]));
}

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

}  // namespace

Api::Api(HttpClient& http, std::string baseAddress)
    : http_(http), base_(std::move(baseAddress)), baseProblem_(baseAddressProblem(base_)) {}

Expected<DecodedAnswer> Api::send(std::string_view method, std::string_view path,
                                  std::string_view contentType, BodySource* body) {
  if (baseProblem_) return *baseProblem_;
  HttpRequest request{.method = method,
                      .url = base_ + "/api/v1" + std::string(path),
                      .headers = headerLines(contentType),
                      .body = body};
  AnswerReader reader;
  std::optional<HttpFailure> failure = http_.exchange(request, reader);
  if (failure && !reader.status()) {
    if (failure->kind == HttpFailure::Kind::NoRequest) return std::move(failure->cause);
    std::string text = "could not reach " + base_ + ": " + failure->cause.message();
    return Error::wrap(std::move(text), std::move(failure->cause));
  }
  // A failure once the answer has begun (a cut connection, the time-out) only
  // shortens the body; decoding tells whether the value arrived whole, and the
  // error then names the status already received.
  return decodeAnswer(reader.status().value_or(0), reader.value());
}

Expected<DecodedAnswer> Api::get(std::string_view path, const Query& query) {
  if (query.empty()) return send("GET", path, "", nullptr);
  return send("GET", std::string(path) + "?" + encodeQuery(query), "", nullptr);
}

Expected<DecodedAnswer> Api::post(std::string_view path, const Value& object) {
  std::string json = toJson(object, {.indent = false, .escapes = JsonEscapes::Html});
  MemoryBody body(json);
  return send("POST", path, "application/json", &body);
}

std::string encodeQuery(const Query& query) {
  std::string out;
  for (const auto& [name, values] : query) {
    for (const std::string& value : values) {
      if (!out.empty()) out += '&';
      appendEscaped(out, name);
      out += '=';
      appendEscaped(out, value);
    }
  }
  return out;
}

}  // namespace ulvenark
