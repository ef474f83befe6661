#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace platform {
namespace {

// Null stands for the system's clock, which so needs no object that could die before its users.
constinit std::atomic<Clock*> replacement = nullptr;

}  // namespace

void replaceClock(Clock* clock) { replacement = clock; }

Instant now() {
  Clock* clock = replacement;
  return clock ? clock->now() : std::chrono::steady_clock::now();
}

WallTime wallTime() {
  Clock* clock = replacement;
  return clock ? clock->wallTime() : std::chrono::system_clock::now();
}

void sleepFor(Duration pause) {
  if (Clock* clock = replacement) return clock->sleep(pause);
  std::this_thread::sleep_for(pause);
}

Duration Deadline::nextBlock() const {
  const Duration timeLeft = std::max(end_ - now(), Duration::zero());
  Clock* clock = replacement;
  return clock ? clock->longestBlock(timeLeft) : timeLeft;
}

}  // namespace platform
