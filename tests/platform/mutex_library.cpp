/*
 * Defines two pthread functions under the C library's own names, so that the test program's calls
 * arrive here first. Each passes its call on to the library's definition unless a test has thrown
 * a switch. The switches are ordinary memory that a fork copies, whereas the count of refusals is
 * shared between the processes.
 */
#include "mutex_library.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <new>

namespace {

// Initialized at compile time, so a call that arrives while other globals are still being
// constructed finds a valid value.
constinit std::atomic<bool> stopsHalfway = false;
constinit std::atomic<bool> refusesClocks = false;

// In memory that forked processes share with this one.
std::atomic<int>& refusalCount() {
  // Mapped on the first call. That must come before a fork, or parent and child would each map a
  // count of their own.
  static std::atomic<int>* const count =
      new (mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                MAP_SHARED | MAP_ANONYMOUS, -1, 0)) std::atomic<int>(0);
  return *count;
}

// The unnamed parameter only lets the compiler deduce the function's type.
template <typename Function>
Function* library(Function*, const char* name) {
  return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The memory is there by now and still zero: the mutex is one of its attributes away.
extern "C" int pthread_mutexattr_setrobust(pthread_mutexattr_t* attributes,
                                           int robustness) noexcept {
  static const auto next = library(&pthread_mutexattr_setrobust, "pthread_mutexattr_setrobust");
  // Stops before the call is passed on, so the attribute is still unset while the process is
  // stopped.
  if (stopsHalfway) raise(SIGSTOP);
  return next(attributes, robustness);
}

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                                       const timespec* end) noexcept {
  static const auto next = library(&pthread_mutex_clocklock, "pthread_mutex_clocklock");
  // The time of day still passes, which leaves a caller a clock to fall back on.
  if (refusesClocks && clock != CLOCK_REALTIME) {
    ++refusalCount();
    return EINVAL;
  }
  return next(mutex, clock, end);
}

namespace test {

void stopHalfwayThroughMakingAMutex() { stopsHalfway = true; }

MonotonicClockRefused::MonotonicClockRefused() {
  // Besides clearing the count, this maps it before the test forks any process.
  refusalCount() = 0;
  refusesClocks = true;
}

MonotonicClockRefused::~MonotonicClockRefused() { refusesClocks = false; }

int MonotonicClockRefused::refusals() const { return refusalCount(); }

}  // namespace test
