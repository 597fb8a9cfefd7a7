#include "bridge/bridge.h"

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "bridge/line_splitter.h"
#include "bridge/message.h"
#include "platform/file.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kInputBufferBytes = 1'048'576;
constexpr std::size_t kAnswerQueueSize = 16;
constexpr std::size_t kMaxRelays = 8;

// Calls `onLine` with each line of `fd`, the last one also without a line
// feed. A read error ends the input as its end does, silently.
template <class OnLine>
void readLines(int fd, OnLine&& onLine) {
  std::vector<char> buffer(kInputBufferBytes);
  LineSplitter lines;
  for (;;) {
    std::ptrdiff_t n = platform::readSome(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    lines.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), onLine);
  }
  lines.finish(onLine);
}

// The only writer of `output`: one answer, one line, one write.
void writeAnswers(AnswerQueue& answers, Writer& output) {
  while (std::optional<std::string> answer = answers.pop()) {
    std::erase(*answer, '\n');
    answer->push_back('\n');
    output.write(*answer);
  }
}

void forwardLine(std::string_view message, const Relay& relay, AnswerQueue& answers) {
  std::string_view id = messageId(message);
  std::optional<Error> failure = relay(message, answers);
  // The bridge answers nothing else itself: not a notification, nor a
  // message whose id is null or cannot be read.
  if (failure && !id.empty() && id != "null") answers.push(errorAnswer(id, failure->message()));
}

}  // namespace

void bridge(int input, Writer& output, const Relay& relay) {
  AnswerQueue answers(kAnswerQueueSize);
  std::jthread writer([&] { writeAnswers(answers, output); });

  // A slot is taken (an entry put in) before a message is handed to a relay
  // task and given back when its relay has ended, so reading pauses while all
  // eight tasks are busy.
  struct Slot {};
  BoundedQueue<Slot> slots(kMaxRelays);
  BoundedQueue<std::string> messages(kMaxRelays);  // never more than the slots taken
  std::vector<std::jthread> relays;
  for (std::size_t i = 0; i < kMaxRelays; ++i) {
    relays.emplace_back([&] {
      while (std::optional<std::string> message = messages.pop()) {
        forwardLine(*message, relay, answers);
        slots.pop();
      }
    });
  }

  readLines(input, [&](std::string_view line) {
    std::string_view message = trimSpace(line);
    if (message.empty()) return;
    slots.push({});
    messages.push(std::string(message));
  });

  // Holding every slot means every relay has ended and queued all it had.
  for (std::size_t i = 0; i < kMaxRelays; ++i) slots.push({});
  messages.close();
  answers.close();
  writer.join();
}

}  // namespace ulvenark
