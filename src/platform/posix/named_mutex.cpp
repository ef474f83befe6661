#include "platform/named_mutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "primitives/mutex.h"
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
bool kernelTimesWaitsMonotonically() {
  static const bool times = [] {
    int freeLock = 0;  // taken at once, which leaves nothing behind in the kernel
    return syscall(SYS_futex, &freeLock, FUTEX_LOCK_PI2_PRIVATE, 0, nullptr) == 0;
  }();
  return times;
}

timespec momentIn(clockid_t clock, Duration wait) {
  timespec start = {};
  clock_gettime(clock, &start);
  const Duration end =
      std::chrono::seconds(start.tv_sec) + std::chrono::nanoseconds(start.tv_nsec) + wait;
  const auto seconds = std::chrono::floor<std::chrono::seconds>(end);
  return {.tv_sec = seconds.count(), .tv_nsec = (end - seconds).count()};
}

int clockLock(pthread_mutex_t* mutex, clockid_t clock, Duration wait) {
  const timespec end = momentIn(clock, wait);
  return pthread_mutex_clocklock(mutex, clock, &end);
}

// A C library may refuse the monotonic clock for a mutex that inherits priority where the kernel
// would take it, as the GNU one does before 2.35: the time of day remains.
int timedLock(pthread_mutex_t* mutex, Duration wait) {
  if (kernelTimesWaitsMonotonically()) {
    const int error = clockLock(mutex, CLOCK_MONOTONIC, wait);
    if (error != EINVAL) return error;
  }
  return clockLock(mutex, CLOCK_REALTIME, wait);
}

// Answers as pthread_mutex_trylock, after a wait of at most `wait` in the queue.
int lockWithin(pthread_mutex_t* mutex, Duration wait) {
#ifdef KF_THREAD_SANITIZER
  // The sanitizer does not see this call, and would take the unlock after it for a mistake.
  __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
  const int error = timedLock(mutex, wait);
  const bool taken = error == 0 || error == EOWNERDEAD;
  __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock | (taken ? 0 : __tsan_mutex_try_lock_failed),
                         0);
#else
  const int error = timedLock(mutex, wait);
#endif
  return error == ETIMEDOUT ? EBUSY : error;
}

// Waits until the deadline for another process that holds the mutex alone, to make or remove it.
native::SharedObject::Opened openObject(const std::string& name, const Deadline& deadline) {
  auto opened = native::SharedObject::open("mutex", name, initializeMutex, deadline);
  if (opened.object && !opened.object->map()) opened.object = nullptr;
  return opened;
}

// When another process was making the mutex as this one opened it, the object comes with the first
// lock that finds it made.
class RobustMutex : public NamedMutex {
 public:
  RobustMutex(std::string name, std::unique_ptr<native::SharedObject> object)
      : name_(std::move(name)), object_(std::move(object)) {}

  ~RobustMutex() override {
    // The owner's list of robust mutexes leads through this memory, which must therefore stay.
    const primitives::MutexLock lock(opening_);
    if (depth_ > 0) static_cast<void>(object_.release());
  }

  // On the system's clock the wait is one block, in which the waiter keeps its place in the queue.
  Outcome lock(Duration limit) override {
    const Deadline deadline(limit);
    pthread_mutex_t* const mutex = opened(deadline);
    if (!mutex) return Outcome::NotOwned;
    int error = pthread_mutex_trylock(mutex);
    while (error == EBUSY && !deadline.passed()) error = lockWithin(mutex, deadline.nextBlock());
    if (error != 0 && error != EOWNERDEAD) return Outcome::NotOwned;
    if (error == EOWNERDEAD) {
      pthread_mutex_consistent(mutex);
      depth_ = 0;
    }
    owner_ = std::this_thread::get_id();
    ++depth_;
    return error == 0 ? Outcome::Owned : Outcome::OwnerDied;
  }

  void unlock() override {
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
    if (--depth_ == 0) owner_ = std::thread::id();
    pthread_mutex_unlock(known());
  }

 private:
  // Null while another process holds it alone; the wait for that ends at the deadline.
  pthread_mutex_t* opened(const Deadline& deadline) {
    if (pthread_mutex_t* mutex = known()) return mutex;
    auto object = openObject(name_, deadline).object;
    const primitives::MutexLock lock(opening_);
    if (!object_) object_ = std::move(object);
    return object_ ? mutex() : nullptr;
  }

  pthread_mutex_t* known() {
    const primitives::MutexLock lock(opening_);
    return object_ ? mutex() : nullptr;
  }

  pthread_mutex_t* mutex() const KF_REQUIRES(opening_) {
    return static_cast<pthread_mutex_t*>(object_->memory());
  }

  const std::string name_;
  primitives::Mutex opening_;
  // Set once, and never again.
  std::unique_ptr<native::SharedObject> object_ KF_GUARDED_BY(opening_);
  // Who has locked it through this object, and how often. Only the owner changes them.
  std::atomic<std::thread::id> owner_;
  std::atomic<int> depth_ = 0;
};

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::open(const std::string& name) {
  auto [object, busy] = openObject(name, Deadline(Duration::zero()));
  if (!object && !busy) return nullptr;
  return std::make_unique<RobustMutex>(name, std::move(object));
}

}  // namespace platform
