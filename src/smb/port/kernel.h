// The kernel services that the client is written against: sleep and wake-up, threads, and time.
//
// The client runs one thread at a time. Its threads and its entry points hold the global lock, each
// exactly once, and give it up only while they block: in a sleep, a join or a socket call. That
// lock guards every record of the client, and everything here but the clocks needs it held.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/clock.h"
#include "smb/port/error.h"
#include "smb/port/mutex.h"

namespace smb {

using platform::Duration;
using platform::Instant;

lck_mtx& globalLock();

// The functions that need the global lock say so, and the analysis checks their callers. It cannot
// see a caller that comes through a deleter, a std::function or a thread's start, nor a lock that
// an object holds for the whole of its caller's scope: a function that such a caller reaches checks
// the lock here as well, with `reach` naming the way in a word, and a build with assertions stops
// there when the lock is not held.
inline void assertGlobalLockHeld(const char* reach, const char* file = __builtin_FILE(),
                                 int line = __builtin_LINE()) KF_ASSERT_CAPABILITY(globalLock()) {
  lck_mtx_assert_held(globalLock(), reach, file, line);
}

// Sleeps and threads work between these two. The stop returns when every thread has ended.
Error startKernel() KF_REQUIRES(globalLock());
void stopKernel() KF_REQUIRES(globalLock());

// Whether the kernel is started. If not, it reports that in the name of `service`.
bool isInitialised(const char* service);

// Any address that a sleeper and its waker agree on.
using Channel = const void*;

enum class AfterSleep { Relock, LeaveUnlocked };

// None when the channel was woken, and only then; WouldBlock when the limit ran out; NoDevice when
// the kernel is not started. A mutex that is named is given up with the global lock.
Error smbp_msleep(Channel channel, std::optional<Duration> limit = {}, lck_mtx* mutex = nullptr,
                  AfterSleep after = AfterSleep::Relock) KF_REQUIRES(globalLock());

// For a sleeper that looks again at what it waits for, however the sleep ended.
inline void sleepOn(Channel channel, std::optional<Duration> limit = {}) KF_REQUIRES(globalLock()) {
  static_cast<void>(smbp_msleep(channel, limit));
}

// Wakes all that sleep on the channel now. It is not remembered for later ones.
void smbp_wakeup(Channel channel) KF_REQUIRES(globalLock());

void smbp_usleep(std::chrono::microseconds pause) KF_REQUIRES(globalLock());

struct KernelThread;

// Runs `body`, which must not throw, on a new thread under the global lock. The handle must be
// given to one of the next two functions. Interrupted without a body or a handle, Io when the
// kernel is not started, NoSuchAddress when no thread can be had.
Error smbp_kernel_thread_start(std::function<void()> body, KernelThread*& thread)
    KF_REQUIRES(globalLock());
Error smbp_kernel_thread_wait(KernelThread* thread) KF_REQUIRES(globalLock());
void smbp_thread_deallocate(KernelThread* thread) KF_REQUIRES(globalLock());

inline platform::WallTime smbp_nanotime() { return platform::wallTime(); }
inline Instant smbp_uptime() { return platform::now(); }

inline bool smb_time_passed(Instant start, Duration time) { return smbp_uptime() > start + time; }

}  // namespace smb
