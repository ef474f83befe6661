// Every wait of a test ends: at its event at once, or with a failure that gives the reason once a
// limit has passed that no sound run comes near. The limit is in real time, because a thread that
// waits for good moves no test clock on.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

#include "primitives/mutex.h"

namespace test {

inline constexpr std::chrono::seconds kLongestWait{30};

// Asks until `happened` answers true. False after kLongestWait.
bool eventually(const std::function<bool()>& happened);

// For a call that a test cannot cut short, such as a function of the plug-in that waits for its
// threads: when one outlasts kLongestWait, this writes the call to the error stream and ends the
// process, which fails the test.
class Watchdog {
 public:
  Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog();

  // Watches `call`, which must live until end(). A call made during another is watched as part of
  // it. Needs no memory, so that it serves tests that let allocations fail.
  void begin(std::string_view call) KF_EXCLUDES(mutex_);
  void end() KF_EXCLUDES(mutex_);

 private:
  void watch() KF_EXCLUDES(mutex_);
  [[noreturn]] void bark() KF_REQUIRES(mutex_);

  primitives::Mutex mutex_;
  primitives::CondVar changed_;
  unsigned depth_ KF_GUARDED_BY(mutex_) = 0;
  std::string_view call_ KF_GUARDED_BY(mutex_);
  std::chrono::steady_clock::time_point deadline_ KF_GUARDED_BY(mutex_);
  bool closing_ KF_GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

// Watches a call for as long as it lives.
class Watch {
 public:
  Watch(Watchdog& watchdog, std::string_view call) : watchdog_(watchdog) { watchdog_.begin(call); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() { watchdog_.end(); }

 private:
  Watchdog& watchdog_;
};

}  // namespace test
