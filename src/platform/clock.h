// Time. Every pause and time limit in the library goes through here, so that a test can put a
// clock of its own in place of the system's.
#pragma once

#include <chrono>

#include "primitives/thread_annotations.h"

namespace platform {

using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::time_point<std::chrono::steady_clock, Duration>;
using WallTime = std::chrono::time_point<std::chrono::system_clock, Duration>;

// All members may be called from any thread.
class Clock {
 public:
  virtual ~Clock() = default;

  virtual Instant now() = 0;
  virtual WallTime wallTime() = 0;
  virtual void sleep(Duration pause) = 0;

  // How long, in real time, a wait with `timeLeft` to go may block before it reads the clock again.
  virtual Duration longestBlock(Duration timeLeft) = 0;
};

// Null brings the system's clock back. The clock must outlive every thread that may still read it.
void replaceClock(Clock* clock);

// Never goes back.
Instant now();

// The time of day, which may jump either way.
WallTime wallTime();

// A pause that nothing cuts short. A wait for an event uses waitFor instead.
void sleepFor(Duration pause);

// The end of a time limit that starts at construction.
class Deadline {
 public:
  explicit Deadline(Duration limit) : end_(now() + limit) {}

  bool passed() const { return now() >= end_; }

  // The real time for which to block before asking passed() again; zero once it has passed.
  Duration nextBlock() const;

 private:
  Instant end_;
};

// Waits on a condition variable until `done()` holds or `limit` is over, and returns `done()`.
// The caller holds `lock`, so `done` may read what that lock guards; a lambda says so with
// REQUIRES, which the analysis cannot see through here.
bool waitFor(auto& condition, auto& lock, Duration limit, auto done) KF_NO_THREAD_SAFETY_ANALYSIS {
  const Deadline deadline(limit);
  while (!done()) {
    if (deadline.passed()) return false;
    condition.wait_for(lock, deadline.nextBlock());
  }
  return true;
}

}  // namespace platform
