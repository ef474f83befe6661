#pragma once

#include <chrono>
#include <future>
#include <set>
#include <string>

#include "primitives/mutex.h"
#include "smb/port/kernel.h"
#include "support/test_clock.h"
#include "support/wait.h"

namespace test {

// A frozen clock that knows every deadline that a thread waits for, so that a test sees what the
// client is waiting for, by how long it is prepared to. Its waits for the client end the test
// program, saying what they waited for, once kLongestWait of real time has passed: a client that
// never waits as expected fails its test at once, instead of holding it, as its threads, stuck on
// this clock, could not be freed to unwind.
class DeadlineClock : public TestClock {
 public:
  // Returns when some thread waits with exactly that much time left.
  void awaitWaitOf(platform::Duration timeLeft) {
    const std::string what =
        "a wait of " +
        std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(timeLeft).count()) +
        " ms to begin";
    primitives::MutexLock lock(mutex_);
    deadlines_.clear();
    const auto began = [&]() KF_REQUIRES(mutex_) { return deadlines_.contains(now() + timeLeft); };
    if (!awaitCondition(changed_, lock, began, what)) giveUp(what, kLongestWait);
  }

  // Under the client's lock, which its threads hold from reading the time until their sleep has
  // its deadline: a sleep given as a length worked out just before the move would otherwise run
  // for that length after it.
  void advance(platform::Duration time) {
    const smb::Locked lock(smb::globalLock());
    TestClock::advance(time);
  }

  // Lets a wait of that length begin, and run out.
  void expire(platform::Duration limit) {
    awaitWaitOf(limit);
    advance(limit);
  }

  // Moves on by seconds until the result is there. It may go further than the result needed.
  template <typename Result>
  Result runUntil(std::future<Result> result) {
    using namespace std::chrono_literals;
    const char* const what = "a result while the clock moved on by seconds";
    const auto came = [&] {
      if (result.wait_for(2ms) == std::future_status::ready) return true;
      advance(1s);
      return false;
    };
    if (!eventually(came, what)) giveUp(what, kLongestWait);
    return result.get();
  }

  platform::Instant now() override { return lastRead_ = TestClock::now(); }

  platform::Duration longestBlock(platform::Duration timeLeft) override {
    const primitives::MutexLock lock(mutex_);
    deadlines_.insert(lastRead_ + timeLeft);
    changed_.notify_all();
    return TestClock::longestBlock(timeLeft);
  }

 private:
  // What the time left was worked out from. The clock may have moved since.
  static inline thread_local platform::Instant lastRead_;

  primitives::Mutex mutex_;
  primitives::CondVar changed_;
  std::set<platform::Instant> deadlines_ KF_GUARDED_BY(mutex_);
};

}  // namespace test
