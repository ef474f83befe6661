#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <string>

#include "primitives/mutex.h"
#include "support/test_clock.h"

namespace test {

// A frozen clock that shows what the client is waiting for, by how long it is prepared to.
// Its waits for the client give up after kLongestRealWait of real time and end the test program
// saying what they waited for: a client that never waits as expected fails its test at once,
// instead of holding it, as its threads, stuck on this clock, could not be freed to unwind.
class WatchedClock : public TestClock {
 public:
  static constexpr std::chrono::seconds kLongestRealWait{30};

  // Returns when some thread waits with exactly that much time left.
  void awaitWaitOf(platform::Duration timeLeft) {
    const auto end = std::chrono::steady_clock::now() + kLongestRealWait;
    primitives::MutexLock lock(mutex_);
    deadlines_.clear();
    while (!deadlines_.contains(now() + timeLeft)) {
      const auto left = end - std::chrono::steady_clock::now();
      if (left <= left.zero()) {
        giveUp("no wait of " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::milliseconds>(timeLeft).count()) +
               " ms began");
      }
      changed_.wait_for(lock, left);
    }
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
    const auto end = std::chrono::steady_clock::now() + kLongestRealWait;
    while (result.wait_for(2ms) != std::future_status::ready) {
      if (std::chrono::steady_clock::now() >= end) {
        giveUp("no result came while the clock moved on by seconds");
      }
      advance(1s);
    }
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
  [[noreturn]] static void giveUp(const std::string& reason) {
    std::fprintf(stderr, "Failure: %s within %lld s of real time\n", reason.c_str(),
                 static_cast<long long>(kLongestRealWait.count()));
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }

  // What the time left was worked out from. The clock may have moved since.
  static inline thread_local platform::Instant lastRead_;

  primitives::Mutex mutex_;
  primitives::CondVar changed_;
  std::set<platform::Instant> deadlines_ KF_GUARDED_BY(mutex_);
};

}  // namespace test
