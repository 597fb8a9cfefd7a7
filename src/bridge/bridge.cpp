#include "bridge/bridge.h"

#include <cstddef>
#include <exception>
#include <mutex>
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

// The queues between the reading flow, the relay tasks and the writer.
struct Queues {
  // A slot is taken (an entry put in) before a message is handed to a relay
  // task and given back when its relay has ended, so reading pauses while all
  // eight tasks are busy.
  struct Slot {};

  AnswerQueue answers{kAnswerQueueSize};
  BoundedQueue<Slot> slots{kMaxRelays};
  BoundedQueue<std::string> messages{kMaxRelays};  // never more than the slots taken

  // Lets every flow that waits on a queue go on, for good.
  void closeAll() {
    messages.close();
    slots.close();
    answers.close();
  }
};

// Closes the queues however the bridge is left. Made after the threads, it
// goes before they are joined, so that none of them waits on a queue for ever.
class ClosedOnExit {
 public:
  explicit ClosedOnExit(Queues& queues) : queues_(queues) {}
  ClosedOnExit(const ClosedOnExit&) = delete;
  ClosedOnExit& operator=(const ClosedOnExit&) = delete;
  ~ClosedOnExit() { queues_.closeAll(); }

 private:
  Queues& queues_;
};

// The first exception of the bridge's threads. The thread it ends closes the
// queues, since the flows around it would wait on it for ever, and the
// reading flow throws it on at its next line or at the end of the input.
class ThreadFailure {
 public:
  explicit ThreadFailure(Queues& queues) : queues_(queues) {}

  template <class Task>
  void run(Task&& task) noexcept {
    try {
      task();
    } catch (...) {
      {
        std::lock_guard hold(lock_);
        if (!first_) first_ = std::current_exception();
      }
      queues_.closeAll();
    }
  }

  bool happened() {
    std::lock_guard hold(lock_);
    return first_ != nullptr;
  }

  void throwIfAny() {
    std::lock_guard hold(lock_);
    if (first_) std::rethrow_exception(first_);
  }

 private:
  Queues& queues_;
  std::mutex lock_;
  std::exception_ptr first_;
};

}  // namespace

void bridge(int input, Writer& output, const Relay& relay) {
  Queues queues;
  ThreadFailure failure(queues);
  std::jthread writer;
  std::vector<std::jthread> relays;
  relays.reserve(kMaxRelays);
  ClosedOnExit closedOnExit(queues);
  writer = std::jthread([&] { failure.run([&] { writeAnswers(queues.answers, output); }); });
  for (std::size_t i = 0; i < kMaxRelays; ++i) {
    relays.emplace_back([&] {
      failure.run([&] {
        while (std::optional<std::string> message = queues.messages.pop()) {
          if (failure.happened()) return;  // what is left goes nowhere
          forwardLine(*message, relay, queues.answers);
          queues.slots.pop();
        }
      });
    });
  }

  readLines(input, [&](LineSplitter::Line line) {
    failure.throwIfAny();
    std::string_view message = trimSpace(line.bytes());
    if (message.empty()) return;
    queues.slots.push({});
    queues.messages.push(line.take(message));
  });
  failure.throwIfAny();

  // Holding every slot means every relay has ended and queued all it had.
  for (std::size_t i = 0; i < kMaxRelays; ++i) queues.slots.push({});
  queues.messages.close();
  queues.answers.close();
  writer.join();
  failure.throwIfAny();
}

}  // namespace ulvenark
