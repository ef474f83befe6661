#include "platform/named_mutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

#include "shared_object.h"

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KF_THREAD_SANITIZER
#endif
#elif defined(__SANITIZE_THREAD__)
#define KF_THREAD_SANITIZER
#endif
#ifdef KF_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {
namespace {

static_assert(sizeof(pthread_mutex_t) <= native::SharedObject::kSize);

// The mutex inherits its waiters' priority, and so its waiters queue in the kernel: an unlock hands
// it to the first of them, in the order in which they came (among equal priorities), and whoever
// unlocks it and locks it again at once comes after them, as with a Windows mutex. A waiter that is
// killed leaves the queue. A kernel without such queues still gives a mutex, to the quickest.
void initializeMutex(void* memory) {
  auto* mutex = static_cast<pthread_mutex_t*>(memory);
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  if (pthread_mutex_init(mutex, &attributes) != 0) {
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
    pthread_mutex_init(mutex, &attributes);
  }
  pthread_mutexattr_destroy(&attributes);
}

// Before Linux 5.14 the kernel times a wait in that queue only on the time of day, which a step of
// the system's clock would cut short or draw out.
clockid_t clockOfWaits() {
  static const clockid_t clock = [] {
    int freeLock = 0;  // taken at once, which leaves nothing behind in the kernel
    const long taken = syscall(SYS_futex, &freeLock, FUTEX_LOCK_PI2_PRIVATE, 0, nullptr);
    return taken == 0 ? CLOCK_MONOTONIC : CLOCK_REALTIME;
  }();
  return clock;
}

timespec momentIn(clockid_t clock, Duration wait) {
  timespec start = {};
  clock_gettime(clock, &start);
  const Duration end =
      std::chrono::seconds(start.tv_sec) + std::chrono::nanoseconds(start.tv_nsec) + wait;
  const auto seconds = std::chrono::floor<std::chrono::seconds>(end);
  return {.tv_sec = seconds.count(), .tv_nsec = (end - seconds).count()};
}

// Answers as pthread_mutex_trylock, after a wait of at most `wait` in the queue.
int lockWithin(pthread_mutex_t* mutex, Duration wait) {
  const clockid_t clock = clockOfWaits();
  const timespec end = momentIn(clock, wait);
#ifdef KF_THREAD_SANITIZER
  // The sanitizer does not see this call, and would take the unlock after it for a mistake.
  __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
  const int error = pthread_mutex_clocklock(mutex, clock, &end);
  const bool taken = error == 0 || error == EOWNERDEAD;
  __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock | (taken ? 0 : __tsan_mutex_try_lock_failed),
                         0);
#else
  const int error = pthread_mutex_clocklock(mutex, clock, &end);
#endif
  return error == ETIMEDOUT ? EBUSY : error;
}

class RobustMutex : public NamedMutex {
 public:
  explicit RobustMutex(std::unique_ptr<native::SharedObject> object) : object_(std::move(object)) {}

  ~RobustMutex() override {
    // The owner's list of robust mutexes leads through this memory, which must therefore stay.
    if (depth_ > 0) static_cast<void>(object_.release());
  }

  // On the system's clock the wait is one block, in which the waiter keeps its place in the queue.
  Outcome lock(Duration limit) override {
    const Deadline deadline(limit);
    int error = pthread_mutex_trylock(mutex());
    while (error == EBUSY && !deadline.passed()) error = lockWithin(mutex(), deadline.nextBlock());
    if (error != 0 && error != EOWNERDEAD) return Outcome::NotOwned;
    if (error == EOWNERDEAD) {
      pthread_mutex_consistent(mutex());
      depth_ = 0;
    }
    owner_ = std::this_thread::get_id();
    ++depth_;
    return error == 0 ? Outcome::Owned : Outcome::OwnerDied;
  }

  void unlock() override {
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ == 0) owner_ = std::thread::id();
    pthread_mutex_unlock(mutex());
  }

 private:
  pthread_mutex_t* mutex() const { return static_cast<pthread_mutex_t*>(object_->memory()); }

  std::unique_ptr<native::SharedObject> object_;
  // Who has locked it through this object, and how often. Only the owner changes them.
  std::atomic<std::thread::id> owner_;
  std::atomic<int> depth_ = 0;
};

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::open(const std::string& name) {
  auto object = native::SharedObject::open("mutex", name, initializeMutex);
  return object && object->map() ? std::make_unique<RobustMutex>(std::move(object)) : nullptr;
}

}  // namespace platform
