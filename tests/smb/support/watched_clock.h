#pragma once

#include <chrono>
#include <future>
#include <set>

#include "primitives/mutex.h"
#include "support/test_clock.h"

namespace test {

// A frozen clock that shows what the client is waiting for, by how long it is prepared to.
class WatchedClock : public TestClock {
 public:
  // Returns when some thread waits with exactly that much time left.
  void awaitWaitOf(platform::Duration timeLeft) {
    primitives::MutexLock lock(mutex_);
    deadlines_.clear();
    while (!deadlines_.contains(now() + timeLeft)) changed_.wait(lock);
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
    while (result.wait_for(2ms) != std::future_status::ready) advance(1s);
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
  std::set<platform::Instant> deadlines_ GUARDED_BY(mutex_);
};

}  // namespace test
