#include "present/progress.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <utf8proc.h>

#include "present/display.h"
#include "util/utf8.h"

namespace ulvenark {

struct Progress::Task {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;  // started last, once the fields above exist
};

namespace {

constexpr std::string_view kEraseLine = "\r\x1b[K";
constexpr std::string_view kEllipsis = "\u2026";  // one column wide

int columnsOf(char32_t codePoint) {
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(codePoint));
}

int columnsOf(std::string_view text) {
  int columns = 0;
  while (!text.empty()) {
    CodePoint cp = firstCodePoint(text);
    text.remove_prefix(cp.size);
    columns += columnsOf(cp.value);
  }
  return columns;
}

// Rewrites the line once a second until asked to stop, then erases it.
void showUntilStopped(Output& io, const std::string& label, bool& stopping, std::mutex& mutex,
                      std::condition_variable& wake) {
  using namespace std::chrono;
  const steady_clock::time_point start = steady_clock::now();
  std::unique_lock lock(mutex);
  try {
    do {
      long long seconds = duration_cast<std::chrono::seconds>(steady_clock::now() - start).count();
      io.err().write(std::string(kEraseLine) + progressLine(label, seconds, io.stderrColumns()));
    } while (!wake.wait_for(lock, std::chrono::seconds(1), [&] { return stopping; }));
  } catch (const std::exception&) {
    // Out of memory for the line: the indicator gives up rather than end the
    // process from its own thread; the run goes on and reports for itself.
  }
  io.err().write(kEraseLine);
}

}  // namespace

std::string progressLine(std::string_view label, long long seconds, int columns) {
  const std::string count = ", " + std::to_string(seconds) + " s";
  const int room = columns - 1;
  if (columns <= 0 || columnsOf(label) + columnsOf(count) <= room) {
    return std::string(label) + count;
  }
  // What is kept of the label fits beside the ellipsis and the count.
  const int labelRoom = room - 1 - columnsOf(count);
  std::string_view rest = label;
  int used = 0;
  while (!rest.empty()) {
    CodePoint cp = firstCodePoint(rest);
    if (used + columnsOf(cp.value) > labelRoom) break;
    used += columnsOf(cp.value);
    rest.remove_prefix(cp.size);
  }
  return std::string(label.substr(0, label.size() - rest.size())) + std::string(kEllipsis) + count;
}

Progress::Progress(Output& io, std::string_view label) {
  if (!io.stderrIsTerminal() || io.json() || io.quiet()) return;
  task_ = std::make_unique<Task>();
  Task& t = *task_;
  try {
    t.thread = std::thread(showUntilStopped, std::ref(io), str(label), std::ref(t.stopping),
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
