#include "support/wait_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "primitives/mutex.h"

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

// The bound in seconds, as "30" or "0.5", in room of its own, as giveUp needs no memory.
using BoundText = char[32];
void formatBound(WaitBound bound, BoundText& text) {
  std::snprintf(text, sizeof text, "%g", static_cast<double>(bound.count()) / 1000);
}

}  // namespace

std::string waitedInVain(std::string_view what, WaitBound bound) {
  BoundText seconds;
  formatBound(bound, seconds);
  return "waited " + std::string(seconds) + " s in vain for " + std::string(what);
}

bool happensWithin(const std::function<bool()>& happened, WaitBound bound) {
  const auto end = Clock::now() + bound;
  while (!happened()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void giveUp(std::string_view what, WaitBound bound) {
  BoundText seconds;
  formatBound(bound, seconds);
  std::fprintf(stderr, "\nFailure: waited %s s in vain for %.*s\n", seconds,
               static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  // The waiting thread cannot be woken, so neither this test nor the next can go on here.
  std::_Exit(EXIT_FAILURE);
}

// The one thread that watches every Watchdog, and the list of those alive.
class Watcher {
 public:
  static Watcher& instance() {
    // It lives until the program ends; a guard may still be alive while statics go.
    static Watcher* const watcher = new Watcher;
    return *watcher;
  }

  void add(Watchdog& guard) KF_EXCLUDES(mutex_) {
    {
      const primitives::MutexLock lock(mutex_);
      guard.next_ = first_;
      if (first_) first_->previous_ = &guard;
      first_ = &guard;
    }
    changed_.notify_all();
  }

  void remove(Watchdog& guard) KF_EXCLUDES(mutex_) {
    const primitives::MutexLock lock(mutex_);
    if (guard.previous_) {
      guard.previous_->next_ = guard.next_;
    } else {
      first_ = guard.next_;
    }
    if (guard.next_) guard.next_->previous_ = guard.previous_;
  }

 private:
  Watcher() : thread_(&Watcher::watch, this) { thread_.detach(); }

  void watch() KF_EXCLUDES(mutex_) {
    primitives::MutexLock lock(mutex_);
    while (true) {
      const Watchdog* soonest = first_;
      for (const Watchdog* guard = first_; guard; guard = guard->next_) {
        if (guard->deadline_ < soonest->deadline_) soonest = guard;
      }
      if (!soonest) {
        changed_.wait(lock);
      } else if (const Clock::time_point now = Clock::now(); now < soonest->deadline_) {
        changed_.wait_for(lock, soonest->deadline_ - now);
      } else {
        giveUp({soonest->what_, soonest->whatSize_}, soonest->bound_);
      }
    }
  }

  primitives::Mutex mutex_;
  primitives::CondVar changed_;
  Watchdog* first_ KF_GUARDED_BY(mutex_) = nullptr;
  std::thread thread_;  // last, as it reads the others
};

Watchdog::Watchdog(std::string_view what, WaitBound bound)
    : whatSize_(std::min(what.size(), kWhatSize)), bound_(bound), deadline_(Clock::now() + bound) {
  std::memcpy(what_, what.data(), whatSize_);
  Watcher::instance().add(*this);
}

Watchdog::~Watchdog() { Watcher::instance().remove(*this); }

}  // namespace test
