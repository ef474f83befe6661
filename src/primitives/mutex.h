// The standard mutexes and condition variable, with the marks that let Clang check their use: a
// member declared KF_GUARDED_BY(mutex_) is touched only while a MutexLock on mutex_ is held.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "primitives/thread_annotations.h"

namespace primitives {

// A standard mutex under the marks. Its lock and unlock keep the standard names, so that the
// standard's own guards and waits take it too.
class KF_CAPABILITY("mutex") Mutex {
 public:
  void lock() KF_ACQUIRE() { mutex_.lock(); }
  void unlock() KF_RELEASE() { mutex_.unlock(); }
  bool try_lock() KF_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Its owner may take it again; it is free when each take has been given back. It knows its owner,
// so that code which needs it held can check that at run time.
class KF_CAPABILITY("mutex") RecursiveMutex {
 public:
  void lock() KF_ACQUIRE() {
    mutex_.lock();
    take();
  }
  bool try_lock() KF_TRY_ACQUIRE(true) {
    if (!mutex_.try_lock()) return false;
    take();
    return true;
  }
  void unlock() KF_RELEASE() {
    if (--depth_ == 0) owner_ = std::thread::id();
    mutex_.unlock();
  }

  bool heldByThisThread() const { return owner_ == std::this_thread::get_id(); }
  // For code that runs under it where the analysis cannot see it taken, which then takes it as
  // held. `reach` says in a word how the caller came, past the analysis: a build with assertions
  // stops unless this thread holds it, and names the caller's place and that word.
  void assertHeld([[maybe_unused]] const char* reach,
                  [[maybe_unused]] const char* file = __builtin_FILE(),
                  [[maybe_unused]] int line = __builtin_LINE()) const KF_ASSERT_CAPABILITY(this) {
#ifndef NDEBUG
    if (heldByThisThread()) return;
    std::fprintf(stderr, "%s:%d: entered without the lock that it needs, from a %s\n", file, line,
                 reach);
    std::abort();
#endif
  }

 private:
  void take() {
    if (depth_++ == 0) owner_ = std::this_thread::get_id();
  }

  std::recursive_mutex mutex_;
  // Written only by the owner. Any thread may read it, and finds itself there only if it holds
  // the mutex.
  std::atomic<std::thread::id> owner_;
  int depth_ = 0;  // of the owner's takes
};

// A CondVar may give it up while it waits.
class [[nodiscard]] KF_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) KF_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() KF_RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  friend class CondVar;
  std::unique_lock<std::mutex> lock_;
};

// A condition variable over a MutexLock. The members keep the standard names, so that a generic
// wait such as platform::waitFor takes either kind.
class CondVar {
 public:
  void notify_one() noexcept { condition_.notify_one(); }
  void notify_all() noexcept { condition_.notify_all(); }

  // Gives the lock up while it blocks, and holds it again when it returns; may wake for nothing.
  void wait(MutexLock& lock) { condition_.wait(lock.lock_); }
  template <typename Rep, typename Period>
  std::cv_status wait_for(MutexLock& lock, std::chrono::duration<Rep, Period> limit) {
    return condition_.wait_for(lock.lock_, limit);
  }

 private:
  std::condition_variable condition_;
};

}  // namespace primitives
