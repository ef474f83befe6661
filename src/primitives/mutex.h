// The standard mutex and condition variable, with the marks that let Clang check their use: a
// member declared KF_GUARDED_BY(mutex_) is touched only while a MutexLock on mutex_ is held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "primitives/thread_annotations.h"

namespace primitives {

// A standard mutex under the marks. Its lock and unlock keep the standard names, so that the
// standard's own guards and waits take it too.
template <typename Standard>
class KF_CAPABILITY("mutex") BasicMutex {
 public:
  BasicMutex() = default;
  BasicMutex(const BasicMutex&) = delete;
  BasicMutex& operator=(const BasicMutex&) = delete;

  void lock() KF_ACQUIRE() { mutex_.lock(); }
  void unlock() KF_RELEASE() { mutex_.unlock(); }
  bool try_lock() KF_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  Standard mutex_;
};

using Mutex = BasicMutex<std::mutex>;
// Its owner may take it again; it is free when each take has been given back.
using RecursiveMutex = BasicMutex<std::recursive_mutex>;

// Holds a mutex for a scope. A CondVar may give it up while it waits.
class KF_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) KF_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() KF_RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  friend class CondVar;
  std::unique_lock<std::mutex> lock_;
};

// Holds a recursive mutex for a scope.
class KF_SCOPED_CAPABILITY RecursiveMutexLock {
 public:
  explicit RecursiveMutexLock(RecursiveMutex& mutex) KF_ACQUIRE(mutex) : mutex_(mutex) {
    mutex_.lock();
  }
  ~RecursiveMutexLock() KF_RELEASE() { mutex_.unlock(); }
  RecursiveMutexLock(const RecursiveMutexLock&) = delete;
  RecursiveMutexLock& operator=(const RecursiveMutexLock&) = delete;

 private:
  RecursiveMutex& mutex_;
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
