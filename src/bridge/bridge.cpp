// How the bridge runs, from start to end.
//
// Flows: bridge() itself; the reader, which cuts standard input into messages;
// eight relay workers, each relaying one message at a time; and the writer,
// the only flow that writes to the output.
//
// What joins them (all in `Shared`):
//   relaySlots   a counting semaphore of eight. The reader takes a slot before
//                it hands a message on; the worker gives it back once that
//                message is done with, however its relay ended. So reading
//                pauses while eight messages are under way.
//   messages     reader -> workers; never holds more than the slots taken.
//   answers      workers -> writer, sixteen at most; a full queue holds the
//                relays up. Its close also tells a relay under way that no one
//                will read what it has, and the relay ends its exchange.
//   readingDone  set once the reader has handed on its last message, or by a
//                flow that failed.
//
// bridge() starts the writer and the workers, then the reader, and waits for
// readingDone. When the input has ended, it closes `messages` (the workers
// relay what is left and end), joins the workers, closes `answers` (the
// writer writes what is left and ends) and joins the writer.
//
// When a flow fails with an exception, that flow keeps it as the first
// failure, closes both queues at once and sets readingDone. Relays under way
// then end their exchanges, the workers pass over the messages left and give
// their slots back (so a reader waiting for one goes on), and the reader hands
// on nothing more. bridge() throws the exception on; on its way out, as on
// every way out, `Flows` closes both queues and joins the workers and the
// writer.
//
// The reader is started detached and never joined: a read of standard input
// cannot be interrupted portably, so after a failure bridge() returns while
// that read may still wait. The reader holds a share of `Shared` of its own.
//
// So the bridge ends when the input ends (a read error counts as its end),
// once every answer has been written, or at once when a flow fails. An ending
// signal ends the process where it stands: nothing here needs undoing.
#include "bridge/bridge.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <semaphore>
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

using RelaySlots = std::counting_semaphore<kMaxRelays>;

// Gives a relay slot back however the relay of its message ends.
class SlotReturn {
 public:
  explicit SlotReturn(RelaySlots& slots) : slots_(slots) {}
  SlotReturn(const SlotReturn&) = delete;
  SlotReturn& operator=(const SlotReturn&) = delete;
  ~SlotReturn() { slots_.release(); }

 private:
  RelaySlots& slots_;
};

// A signal that is set once and waited for. A std::latch does not fit: it may
// not be counted down past zero, and any number of flows may set this one.
class Signal {
 public:
  void set() {
    if (!flag_.test_and_set()) flag_.notify_all();
  }
  void wait() const { flag_.wait(false); }

 private:
  std::atomic_flag flag_;
};

// The first exception of the bridge's flows, for bridge() to throw on.
class FirstFailure {
 public:
  void keep(std::exception_ptr failure) {
    std::lock_guard hold(lock_);
    if (!happened_) first_ = std::move(failure);
    happened_ = true;
  }

  bool happened() const { return happened_; }

  // The exception goes with the throw, so that the reader, which may outlive
  // bridge(), holds no share of it.
  void throwIfAny() {
    std::exception_ptr first;
    {
      std::lock_guard hold(lock_);
      first = std::exchange(first_, nullptr);
    }
    if (first) std::rethrow_exception(first);
  }

 private:
  std::mutex lock_;
  std::atomic<bool> happened_ = false;
  std::exception_ptr first_;
};

struct Shared {
  RelaySlots relaySlots{kMaxRelays};
  BoundedQueue<std::string> messages{kMaxRelays};
  AnswerQueue answers{kAnswerQueueSize};
  Signal readingDone;
  FirstFailure failure;

  // Lets every flow that waits on a queue go on, for good.
  void closeQueues() {
    messages.close();
    answers.close();
  }

  // Runs a flow's work; an exception ends the whole bridge at once, since
  // the flows around the failed one would wait on it for ever.
  template <class Work>
  void run(Work&& work) noexcept {
    try {
      work();
    } catch (...) {
      failure.keep(std::current_exception());
      closeQueues();
      readingDone.set();
    }
  }
};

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

void relayMessages(Shared& shared, const Relay& relay) {
  while (std::optional<std::string> message = shared.messages.pop()) {
    SlotReturn slot(shared.relaySlots);
    if (!shared.failure.happened()) forwardLine(*message, relay, shared.answers);
  }
}

// Hands each message, one a line, to the workers once a slot is free. After a
// failure nothing more is handed on, nor read after the read under way.
void readMessages(int input, Shared& shared) {
  std::vector<char> buffer(kInputBufferBytes);
  LineSplitter lines;
  auto handOn = [&](LineSplitter::Line line) {
    std::string_view message = trimSpace(line.bytes());
    if (message.empty() || shared.failure.happened()) return;
    shared.relaySlots.acquire();
    shared.messages.push(line.take(message));
  };
  readPieces(input, buffer, [&](std::string_view piece) {
    lines.feed(piece, handOn);
    return !shared.failure.happened();
  });
  // A read error ends the input as its end does, silently; a last line
  // without a line feed is relayed either way.
  lines.finish(handOn);
}

// The writer and the relay workers. However bridge() is left, the queues they
// wait on are closed before they are joined, so that none waits for ever.
class Flows {
 public:
  explicit Flows(Shared& shared) : shared_(shared) {}
  Flows(const Flows&) = delete;
  Flows& operator=(const Flows&) = delete;
  ~Flows() { shared_.closeQueues(); }  // the threads are joined after this

  void start(Writer& output, const Relay& relay) {
    writer_ = std::jthread([this, &output] {
      shared_.run([&] { writeAnswers(shared_.answers, output); });
    });
    workers_.reserve(kMaxRelays);
    for (std::size_t i = 0; i < kMaxRelays; ++i) {
      workers_.emplace_back([this, &relay] { shared_.run([&] { relayMessages(shared_, relay); }); });
    }
  }

  // Once the last message has been handed on: every relay ends and queues
  // all it has, then the writer writes it all.
  void finish() {
    shared_.messages.close();
    for (std::jthread& worker : workers_) worker.join();
    shared_.answers.close();
    writer_.join();
  }

 private:
  Shared& shared_;
  std::jthread writer_;
  std::vector<std::jthread> workers_;
};

}  // namespace

void bridge(int input, Writer& output, const Relay& relay) {
  auto shared = std::make_shared<Shared>();
  Flows flows(*shared);
  flows.start(output, relay);
  // Never joined: see the top of this file.
  std::thread([shared, input] {
    shared->run([&] { readMessages(input, *shared); });
    shared->readingDone.set();
  }).detach();

  shared->readingDone.wait();
  shared->failure.throwIfAny();
  flows.finish();
  shared->failure.throwIfAny();
}

}  // namespace ulvenark
