// A bound on a test step whose fault would be to wait for good.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "primitives/mutex.h"

namespace test {

// Ends the test program with `what` in its output when the scope that it guards has not ended
// within `limit` of real time, whatever clock the library runs on. A thread that hangs in the code
// under test cannot be freed, nor the test that waits for it go on; so it fails this way, at once
// with the reason, rather than at the end of the test runner's patience.
class HangGuard {
 public:
  HangGuard(std::chrono::seconds limit, std::string what)
      : what_(std::move(what)), thread_([this, limit] { watch(limit); }) {}
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;
  ~HangGuard() {
    {
      const primitives::MutexLock lock(mutex_);
      ended_ = true;
    }
    endedChanged_.notify_all();
    thread_.join();
  }

 private:
  void watch(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    primitives::MutexLock lock(mutex_);
    while (!ended_) {
      const auto left = end - std::chrono::steady_clock::now();
      if (left <= left.zero()) {
        std::fprintf(stderr, "Failure: %s has not ended within %lld s\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
      }
      endedChanged_.wait_for(lock, left);
    }
  }

  const std::string what_;
  primitives::Mutex mutex_;
  primitives::CondVar endedChanged_;
  bool ended_ KF_GUARDED_BY(mutex_) = false;
  std::thread thread_;  // last, as it reads the others
};

}  // namespace test
