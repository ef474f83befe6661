#pragma once

#include <atomic>

#include "platform/clock.h"

namespace test {

// The library's clock for as long as it lives, so declare it before whatever starts threads. A
// sleep returns at once and moves the time on. A wait for an event or a socket ends when the time
// has been moved past its limit, by a sleep or by advance().
class TestClock : public platform::Clock {
 public:
  enum class Mode {
    Frozen,   // nothing else moves it: elapsed times are exact
    Running,  // real time passes as well: threads that poll keep going
  };

  explicit TestClock(Mode mode = Mode::Frozen);
  ~TestClock() override;

  void advance(platform::Duration time) { skipped_ += time.count(); }
  platform::Duration elapsed() const;

  // Both clocks read zero at the start unless they are set.
  void setNow(platform::Instant time) { start_ = time - elapsed(); }
  void setWallTime(platform::WallTime time) { wallStart_ = time - elapsed(); }

  platform::Instant now() override { return start_.load() + elapsed(); }
  platform::WallTime wallTime() override { return wallStart_.load() + elapsed(); }
  void sleep(platform::Duration pause) override { advance(pause); }
  platform::Duration longestBlock(platform::Duration timeLeft) override;

 private:
  const Mode mode_;
  const platform::Instant realStart_ = std::chrono::steady_clock::now();
  std::atomic<platform::Instant> start_ = platform::Instant();
  std::atomic<platform::WallTime> wallStart_ = platform::WallTime();
  std::atomic<platform::Duration::rep> skipped_ = 0;
};

}  // namespace test
