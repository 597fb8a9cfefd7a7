#pragma once
#include <chrono>

namespace ulvenark {

// Time as the program sees it: a monotonic clock and sleeping. Tests replace
// it so that pauses of seconds or minutes take no real time.
class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
};

// The real monotonic clock.
Clock& systemClock();

}  // namespace ulvenark
