/*
 * Installs itself as the library's clock and counts skipped time, plus real time when running.
 */
#include "support/test_clock.h"

#include <algorithm>

namespace test {

TestClock::TestClock(Mode mode) : mode_(mode) { platform::replaceClock(this); }

TestClock::~TestClock() { platform::replaceClock(nullptr); }

platform::Duration TestClock::elapsed() const {
  const platform::Duration skipped(skipped_);
  if (mode_ == Mode::Frozen) return skipped;
  return skipped + (std::chrono::steady_clock::now() - realStart_);
}

// Blocks last at most 1 ms, so that a waiter soon notices time moved by advance().
platform::Duration TestClock::longestBlock(platform::Duration timeLeft) {
  return std::min<platform::Duration>(timeLeft, std::chrono::milliseconds(1));
}

}  // namespace test
