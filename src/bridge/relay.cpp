#include "bridge/relay.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "bridge/message.h"
#include "build_config.h"
#include "client/api_key.h"
#include "client/base_address.h"
#include "util/line_splitter.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

// Takes the answer as it arrives: an event stream line by line straight into
// the queue (a line longer than its cap ends the stream), any other body (up
// to the cap of a body) for checking once it is whole.
class AnswerReceiver final : public HttpReceiver {
 public:
  AnswerReceiver(AnswerQueue& answers, std::size_t maxLineBytes)
      : answers_(answers), lines_(maxLineBytes) {}

  bool start(int status, std::string_view contentType, std::optional<std::uint64_t> length) override {
    status_ = status;
    // Byte for byte: the same type in capitals is read as a plain body.
    isStream_ = contentType.starts_with("text/event-stream");
    if (!isStream_) body_.expect(length);
    return status != 202;  // such an answer's body is never read
  }

  bool body(std::string_view chunk) override {
    if (!wanted()) return false;
    if (isStream_) {
      lineTooLong_ = !lines_.feed(chunk, [this](LineSplitter::Line line) { takeLine(line); });
      return !lineTooLong_;
    }
    return body_.append(chunk);
  }

  // Once the queue is closed, nothing more can be delivered: the transfer ends.
  bool wanted() override { return !answers_.closed(); }

  // Handles the stream's last line when it has no line feed.
  void endStream() {
    lines_.finish([this](LineSplitter::Line line) { takeLine(line); });
  }

  const std::optional<int>& status() const { return status_; }
  bool isStream() const { return isStream_; }
  bool lineTooLong() const { return lineTooLong_; }
  std::string& bodyBytes() { return body_.bytes(); }

 private:
  void takeLine(LineSplitter::Line line) {
    // Only "data: " with its space counts; every other line (blank, comment,
    // event, id, retry, "data:" without the space) is passed over.
    std::string_view bytes = line.bytes();
    if (bytes.starts_with("data: ")) answers_.push(line.take(trimSpace(bytes.substr(6))));
  }

  AnswerQueue& answers_;
  std::optional<int> status_;
  bool isStream_ = false;
  LineSplitter lines_;
  bool lineTooLong_ = false;
  CappedBody body_;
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
                           std::string_view message, AnswerQueue& answers,
                           std::size_t maxLineBytes) {
  if (std::optional<Error> problem = baseAddressProblem(baseAddress)) return problem;
  MemoryBody body(message);
  HttpRequest request{
      .method = "POST", .url = baseAddress + "/mcp", .headers = headerLines(), .body = &body};
  AnswerReceiver receiver(answers, maxLineBytes);
  std::optional<HttpFailure> failure = http.exchange(request, receiver);
  if (answers.closed()) return std::nullopt;  // no one is left to tell
  if (failure && !receiver.status()) {
    if (failure->kind == HttpFailure::Kind::NoRequest) return std::move(failure->cause);
    return Error("could not reach Ulvenark");
  }
  int status = receiver.status().value_or(0);
  if (status == 202) return std::nullopt;
  if (receiver.isStream()) {
    receiver.endStream();  // a last "data: " line counts even when the stream broke
    if (failure || receiver.lineTooLong()) return Error("the connection was cut");
    return std::nullopt;
  }
  Error answered("the server answered " + std::to_string(status));
  if (failure) return answered;
  AnswerCheck check = checkAnswer(receiver.bodyBytes());
  if (!check.json) return answered;
  answers.push(std::move(receiver.bodyBytes()));
  // Such an error (a server's internal one, say) is passed on, but names no
  // request: the request is answered as well, or its client would wait for ever.
  if (check.idlessError) return answered;
  return std::nullopt;
}

}  // namespace ulvenark
