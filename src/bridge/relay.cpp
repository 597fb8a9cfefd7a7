#include "bridge/relay.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "bridge/line_splitter.h"
#include "bridge/message.h"
#include "build_config.h"
#include "client/api_key.h"
#include "client/capped_body.h"
#include "json/scanner.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

// Takes the answer as it arrives: an event stream line by line straight into
// the queue, any other body (up to the limit) for checking once it is whole.
class AnswerReceiver final : public HttpReceiver {
 public:
  explicit AnswerReceiver(AnswerQueue& answers) : answers_(answers) {}

  bool start(int status, std::string_view contentType, std::optional<std::uint64_t> length) override {
    status_ = status;
    // Byte for byte: the same type in capitals is read as a plain body.
    isStream_ = contentType.starts_with("text/event-stream");
    if (!isStream_) body_.expect(length);
    return status != 202;  // such an answer's body is never read
  }

  bool body(std::string_view chunk) override {
    if (isStream_) {
      lines_.feed(chunk, [this](std::string_view line) { takeLine(line); });
      return true;
    }
    bool room = body_.append(chunk);
    // A body that cannot be JSON any more is not read further.
    return scanner_.scan(body_.bytes()) != Scanner::Result::Invalid && room;
  }

  // The whole body when it is exactly one JSON value, white space around it
  // allowed; nothing otherwise.
  std::optional<std::string> jsonBody() {
    if (scanner_.finish(body_.bytes()) != Scanner::Result::Done) return std::nullopt;
    return std::move(body_.bytes());
  }

  // Handles the stream's last line when it has no line feed.
  void endStream() {
    lines_.finish([this](std::string_view line) { takeLine(line); });
  }

  const std::optional<int>& status() const { return status_; }
  bool isStream() const { return isStream_; }

 private:
  void takeLine(std::string_view line) {
    // Only "data: " with its space counts; every other line (blank, comment,
    // event, id, retry, "data:" without the space) is passed over.
    if (line.starts_with("data: ")) answers_.push(std::string(trimSpace(line.substr(6))));
  }

  AnswerQueue& answers_;
  std::optional<int> status_;
  bool isStream_ = false;
  LineSplitter lines_;
  CappedBody body_;
  Scanner scanner_{{.until = Scanner::Until::End}};
};

std::vector<std::string> headerLines() {
  std::vector<std::string> lines = {
      "Content-Type: application/json",
      "Accept: application/json, text/event-stream",
      "User-Agent: ulvenark-cli/" + std::string(build::kVersion) + " (mcp)",
  };
  // Asked for every message, so a key saved while the bridge runs counts at once.
  if (std::string apiKey = key(); !apiKey.empty()) lines.push_back("x-api-key: " + apiKey);
  return lines;
}

}  // namespace

std::optional<Error> relay(HttpClient& http, const std::string& baseAddress,
                           std::string_view message, AnswerQueue& answers) {
  MemoryBody body(message);
  HttpRequest request{
      .method = "POST", .url = baseAddress + "/mcp", .headers = headerLines(), .body = &body};
  AnswerReceiver receiver(answers);
  std::optional<HttpFailure> failure = http.exchange(request, receiver);
  if (failure && !receiver.status()) {
    if (failure->kind == HttpFailure::Kind::NoRequest) return std::move(failure->cause);
    return Error("could not reach Ulvenark");
  }
  int status = receiver.status().value_or(0);
  if (status == 202) return std::nullopt;
  if (receiver.isStream()) {
    receiver.endStream();  // a last "data: " line counts even when the stream broke
    if (failure) return Error("the connection was cut");
    return std::nullopt;
  }
  std::optional<std::string> json = failure ? std::nullopt : receiver.jsonBody();
  if (!json) return Error("the server answered " + std::to_string(status));
  answers.push(std::move(*json));
  return std::nullopt;
}

}  // namespace ulvenark
