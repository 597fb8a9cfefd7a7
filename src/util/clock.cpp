/*
 * Puts the steady clock and a real thread sleep behind the Clock interface, as one shared object.
 */
#include "util/clock.h"

#include <thread>

namespace ulvenark {

namespace {
class SystemClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void sleepFor(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};
}  // namespace

// Built on the first call, then the same object for every caller.
Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace ulvenark
