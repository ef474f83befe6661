#pragma once

#include <algorithm>
#include <thread>

#include "support/test_clock.h"

namespace test {

// A running clock on which a pause lasts a millisecond at most, and moves the time on by no more.
// If a pause moved it in full, one thread's retries could use up a time limit before another
// thread, such as the one that looks for a cancel, has had its turn.
class HastyClock : public TestClock {
 public:
  HastyClock() : TestClock(Mode::Running) {}

  void sleep(platform::Duration pause) override {
    std::this_thread::sleep_for(std::min<platform::Duration>(pause, std::chrono::milliseconds(1)));
  }
};

}  // namespace test
