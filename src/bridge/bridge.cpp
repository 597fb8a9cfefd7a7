#include "bridge/bridge.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bridge/message.h"
#include "client/read_input.h"
#include "util/line_splitter.h"
#include "util/unicode_space.h"

namespace ulvenark {

namespace {

constexpr std::size_t kInputBufferBytes = 1'048'576;
constexpr std::size_t kAnswerQueueSize = 16;
constexpr std::size_t kMaxRelays = 8;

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

// The queues between the reading flow, the relay tasks and the writer, and the
// signal that the reading flow has ended.
struct Queues {
  // A slot is taken (an entry put in) before a message is handed to a relay
  // task and given back when its relay has ended, so reading pauses while all
  // eight tasks are busy.
  struct Slot {};

  AnswerQueue answers{kAnswerQueueSize};
  BoundedQueue<Slot> slots{kMaxRelays};
  BoundedQueue<std::string> messages{kMaxRelays};  // never more than the slots taken
  // Holds nothing: closed once the input has been read, or on a failure.
  BoundedQueue<Slot> inputRead{1};

  // Lets every flow that waits on a queue go on, for good.
  void closeAll() {
    messages.close();
    slots.close();
    answers.close();
    inputRead.close();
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
// queues, since the flows around it would wait on it for ever, and bridge()
// throws it on.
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
        if (!happened_) first_ = std::current_exception();
        happened_ = true;
      }
      queues_.closeAll();
    }
  }

  bool happened() {
    std::lock_guard hold(lock_);
    return happened_;
  }

  // The exception goes with the throw, so that a flow left running (the
  // reading one) holds no share of it.
  void throwIfAny() {
    std::exception_ptr first;
    {
      std::lock_guard hold(lock_);
      first = std::exchange(first_, nullptr);
    }
    if (first) std::rethrow_exception(first);
  }

 private:
  Queues& queues_;
  std::mutex lock_;
  bool happened_ = false;
  std::exception_ptr first_;
};

// What the flows share. The reading flow may outlive bridge() (see there), so
// it holds a share of its own.
struct Shared {
  Queues queues;
  ThreadFailure failure{queues};
};

// Hands each message, one a line, to a relay task once a slot is free. After
// a failure nothing more is read.
void readMessages(int input, Queues& queues, ThreadFailure& failure) {
  std::vector<char> buffer(kInputBufferBytes);
  LineSplitter lines;
  auto queueLine = [&](LineSplitter::Line line) {
    std::string_view message = trimSpace(line.bytes());
    if (message.empty()) return;
    queues.slots.push({});
    queues.messages.push(line.take(message));
  };
  readPieces(input, buffer, [&](std::string_view piece) {
    lines.feed(piece, queueLine);
    return !failure.happened();
  });
  // A read error ends the input as its end does, silently; a last line
  // without a line feed is relayed either way.
  lines.finish(queueLine);
}

}  // namespace

void bridge(int input, Writer& output, const Relay& relay) {
  auto shared = std::make_shared<Shared>();
  Queues& queues = shared->queues;
  ThreadFailure& failure = shared->failure;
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

  // Reading runs beside, so that a failed writer or relay ends the bridge at
  // once rather than at the next line. A read cannot be cut short, so that
  // flow is not waited for: it may still be in its last read when the bridge
  // has ended.
  std::thread([shared, input] {
    shared->failure.run([&] { readMessages(input, shared->queues, shared->failure); });
    shared->queues.inputRead.close();
  }).detach();
  queues.inputRead.pop();
  failure.throwIfAny();

  // Holding every slot means every relay has ended and queued all it had.
  for (std::size_t i = 0; i < kMaxRelays; ++i) queues.slots.push({});
  queues.messages.close();
  queues.answers.close();
  writer.join();
  failure.throwIfAny();
}

}  // namespace ulvenark
