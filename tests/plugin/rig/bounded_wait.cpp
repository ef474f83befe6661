/*
 * Puts a time limit on waits, either by polling a condition or by a thread that ends the process
 * when a watched call outlasts its deadline.
 */
#include "plugin/rig/bounded_wait.h"

#include <cstdio>
#include <cstdlib>

namespace test {

using Clock = std::chrono::steady_clock;

bool eventually(const std::function<bool()>& happened) {
  const Clock::time_point end = Clock::now() + kLongestWait;
  while (!happened()) {
    if (Clock::now() >= end) return false;
    std::this_thread::yield();
  }
  return true;
}

// thread_ is the last member, so the mutex and the state that watch() reads exist before the
// thread starts.
Watchdog::Watchdog() : thread_(&Watchdog::watch, this) {}

Watchdog::~Watchdog() {
  {
    const primitives::MutexLock lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void Watchdog::begin(std::string_view call) {
  {
    const primitives::MutexLock lock(mutex_);
    // A nested call only raises the depth; the text and deadline of the outermost call stay in
    // force.
    if (depth_++ > 0) return;
    call_ = call;
    deadline_ = Clock::now() + kLongestWait;
  }
  changed_.notify_all();
}

void Watchdog::end() {
  const primitives::MutexLock lock(mutex_);
  // No notification is needed: the thread wakes at the old deadline at the latest, finds depth 0
  // and waits again.
  --depth_;
}

void Watchdog::watch() {
  primitives::MutexLock lock(mutex_);
  while (!closing_) {
    if (depth_ == 0) {
      changed_.wait(lock);
    } else if (const Clock::time_point now = Clock::now(); now < deadline_) {
      changed_.wait_for(lock, deadline_ - now);
    } else {
      bark();
    }
  }
}

void Watchdog::bark() {
  std::fprintf(stderr, "\nFailed: still waiting after %lld s for this to return:\n%.*s\n",
               static_cast<long long>(kLongestWait.count()), static_cast<int>(call_.size()),
               call_.data());
  std::fflush(stderr);
  // The waiting thread cannot be woken, so the other tests cannot run in this process.
  std::_Exit(EXIT_FAILURE);
}

}  // namespace test
