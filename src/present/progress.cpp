#include "present/progress.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "present/display.h"

namespace ulvenark {

struct Progress::Task {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;  // started last, once the fields above exist
};

namespace {

constexpr std::string_view kEraseLine = "\r\x1b[K";

// Rewrites the line once a second until asked to stop, then erases it.
void showUntilStopped(Writer& err, const std::string& label, bool& stopping, std::mutex& mutex,
                      std::condition_variable& wake) {
  using namespace std::chrono;
  const steady_clock::time_point start = steady_clock::now();
  std::unique_lock lock(mutex);
  try {
    do {
      long long seconds = duration_cast<std::chrono::seconds>(steady_clock::now() - start).count();
      err.write(std::string(kEraseLine) + label + ", " + std::to_string(seconds) + " s");
    } while (!wake.wait_for(lock, std::chrono::seconds(1), [&] { return stopping; }));
  } catch (const std::exception&) {
    // Out of memory for the line: the indicator gives up rather than end the
    // process from its own thread; the run goes on and reports for itself.
  }
  err.write(kEraseLine);
}

}  // namespace

Progress::Progress(Output& io, std::string_view label) {
  if (!io.stderrIsTerminal() || io.json() || io.quiet()) return;
  task_ = std::make_unique<Task>();
  Task& t = *task_;
  try {
    t.thread = std::thread(showUntilStopped, std::ref(io.err()), str(label), std::ref(t.stopping),
                           std::ref(t.mutex), std::ref(t.wake));
  } catch (const std::system_error&) {
    task_.reset();  // no thread to be had: the work runs without the line
  }
}

Progress::~Progress() { stop(); }

void Progress::stop() {
  if (!task_) return;
  {
    std::lock_guard lock(task_->mutex);
    task_->stopping = true;
  }
  task_->wake.notify_all();
  task_->thread.join();
  task_.reset();
}

}  // namespace ulvenark
