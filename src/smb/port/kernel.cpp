/*
 * Provides sleep, wake-up and threads on top of wait queues and native threads, all under one
 * global lock. A channel is hashed to one of a few queues, where sleeper and waker meet. A started
 * thread runs its body with the lock held; its record is freed by whoever joins it, be it a
 * waiter, a later thread start or the stop.
 */
#include "smb/port/kernel.h"

#include <array>
#include <memory>
#include <thread>
#include <utility>

#include "primitives/immortal.h"
#include "smb/port/debug_print.h"
#include "smb/port/wait_queue.h"

namespace smb {

// The record must outlive the native thread, which writes `finished` through a reference. It is
// therefore deleted only after a join.
struct KernelThread {
  std::thread native;
  bool finished = false;  // it will not take the global lock again
  KernelThread* nextAbandoned = nullptr;
};

namespace {

constinit bool initialised = false;
constinit std::array<WaitQueue*, 3> waitQueues KF_GUARDED_BY(globalLock()){};

// Threads whose handles were given up. They are still joined, since the library may be unloaded
// right after its stop.
constinit KernelThread* abandoned KF_GUARDED_BY(globalLock()) = nullptr;

// The one-at-a-time hash of the address's four low bytes.
WaitQueue& queueOf(Channel channel) KF_REQUIRES(globalLock()) {
  uint32_t hash = 0;
  for (unsigned shift = 0; shift < 32; shift += 8) {
    // The byte is sign-extended before it is added, so 0x80 counts as 0xffffff80.
    hash += uint32_t(int8_t(reinterpret_cast<uintptr_t>(channel) >> shift));
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  // Different channels can land in the same queue, which is why the channel itself is passed along
  // to each wait and broadcast.
  return *waitQueues[hash % waitQueues.size()];
}

void joinFinishedThreads() KF_REQUIRES(globalLock()) {
  for (KernelThread** link = &abandoned; *link;) {
    // Only finished threads are joined here, because the global lock stays held: one that still
    // needed the lock would never end.
    if ((*link)->finished) {
      // Unlinks the record by writing its successor into the link that led to it, so the loop goes
      // on from the same link.
      const std::unique_ptr<KernelThread> thread(std::exchange(*link, (*link)->nextAbandoned));
      thread->native.join();
    } else {
      link = &(*link)->nextAbandoned;
    }
  }
}

}  // namespace

lck_mtx& globalLock() {
  static primitives::Immortal<ReadyMutex> lock;
  return *lock;
}

Error startKernel() {
  for (WaitQueue*& queue : waitQueues) {
    if (const Error error = smbp_wait_queue_create(queue); failed(error)) {
      // Undoes the queues already made when a later one fails.
      stopKernel();
      return error;
    }
  }
  initialised = true;
  return Error::None;
}

void stopKernel() {
  // This must come before `initialised` is cleared, or the wait would return Io without joining.
  // Each wait gives up the global lock, so the head of the list is read afresh every time.
  while (abandoned) {
    // The kernel is still up, and each of them was started.
    static_cast<void>(smbp_kernel_thread_wait(std::exchange(abandoned, abandoned->nextAbandoned)));
  }
  initialised = false;
  for (WaitQueue*& queue : waitQueues) smbp_wait_queue_destroy(queue);
}

bool isInitialised(const char* service) {
  if (!initialised) debugPrint("%s: smbp not initialized!", service);
  return initialised;
}

Error smbp_msleep(Channel channel, std::optional<Duration> limit, lck_mtx* mutex,
                  AfterSleep after) {
  if (!isInitialised(__func__)) return Error::NoDevice;
  return smbp_wait_queue_wait(queueOf(channel), channel, limit, mutex, after);
}

void smbp_wakeup(Channel channel) {
  if (isInitialised(__func__)) smbp_wait_queue_broadcast(queueOf(channel), channel);
}

void smbp_usleep(std::chrono::microseconds pause) {
  if (!isInitialised(__func__)) return;
  // Others may run during the pause, so what the caller read under the lock may have changed
  // afterwards.
  const Unlocked others(globalLock());
  platform::sleepFor(pause);
}

Error smbp_kernel_thread_start(std::function<void()> body, KernelThread*& thread) {
  if (!body) return Error::Interrupted;
  if (!isInitialised(__func__)) return Error::Io;
  joinFinishedThreads();
  try {
    auto started = std::make_unique<KernelThread>();
    // The new thread blocks here until the starter gives up the global lock, so the handle is
    // stored before the body runs.
    started->native = std::thread([run = std::move(body), &finished = started->finished] {
      const Locked running(globalLock());
      run();
      finished = true;
    });
    thread = started.release();
    return Error::None;
  } catch (const std::exception&) {
    thread = nullptr;
    return Error::NoSuchAddress;
  }
}

Error smbp_kernel_thread_wait(KernelThread* thread) {
  if (!thread) return Error::Interrupted;
  if (!isInitialised(__func__)) return Error::Io;
  const std::unique_ptr<KernelThread> owner(thread);
  // The lock is given up because the thread may need it to finish. It is taken again before
  // `owner`, declared earlier, deletes the record.
  const Unlocked others(globalLock());
  thread->native.join();
  return Error::None;
}

// Returns without waiting, and the caller must not use the handle again.
void smbp_thread_deallocate(KernelThread* thread) {
  thread->nextAbandoned = std::exchange(abandoned, thread);
}

}  // namespace smb
