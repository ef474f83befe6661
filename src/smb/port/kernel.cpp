#include "smb/port/kernel.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <thread>
#include <utility>

#include "smb/port/debug_print.h"

namespace smb {

struct KernelThread {
  std::thread native;
  bool finished = false;  // it will not take the global lock again
  KernelThread* nextAbandoned = nullptr;
};

namespace {

// Once set, it stays set.
struct Event {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;  // guarded by mutex
};

// Lies on the stack of the thread that sleeps, so a sleep needs no memory and cannot fail.
struct Waiter {
  Channel channel;
  Waiter* next;
  Event event;
};

struct WaitQueue {
  Waiter* first = nullptr;
};

constinit bool initialised = false;
constinit std::array<WaitQueue, 3> waitQueues;

// Threads whose handles were given up. They are still joined, since the library may be unloaded
// right after its stop.
constinit KernelThread* abandoned = nullptr;

void smbpi_event_set(Event& event) {
  const std::lock_guard lock(event.mutex);
  event.set = true;
  event.changed.notify_one();
}

void smbpi_event_wait(Event& event, const std::optional<platform::Deadline>& deadline) {
  std::unique_lock lock(event.mutex);
  if (!deadline) return event.changed.wait(lock, [&] { return event.set; });
  while (!event.set && !deadline->passed()) event.changed.wait_for(lock, deadline->nextBlock());
}

// The one-at-a-time hash of the address's four low bytes.
WaitQueue& queueOf(Channel channel) {
  uint32_t hash = 0;
  for (unsigned shift = 0; shift < 32; shift += 8) {
    hash += uint32_t(int8_t(reinterpret_cast<uintptr_t>(channel) >> shift));
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  return waitQueues[hash % waitQueues.size()];
}

// Wakers hold the global lock, so none can come between the caller's last look and this link.
Error smbp_wait_queue_wait(WaitQueue& queue, Channel channel, std::optional<Duration> limit) {
  const std::optional<platform::Deadline> deadline(limit);
  Waiter waiter{channel, queue.first};
  queue.first = &waiter;
  {
    const Unlocked others(globalLock());
    smbpi_event_wait(waiter.event, deadline);
  }
  Waiter** link = &queue.first;
  while (*link != &waiter) link = &(*link)->next;
  *link = waiter.next;
  return waiter.event.set ? Error::None : Error::WouldBlock;
}

void smbp_wait_queue_broadcast(WaitQueue& queue, Channel channel) {
  for (Waiter* waiter = queue.first; waiter; waiter = waiter->next) {
    if (waiter->channel == channel) smbpi_event_set(waiter->event);
  }
}

void joinFinishedThreads() {
  for (KernelThread** link = &abandoned; *link;) {
    if ((*link)->finished) {
      const std::unique_ptr<KernelThread> thread(std::exchange(*link, (*link)->nextAbandoned));
      thread->native.join();
    } else {
      link = &(*link)->nextAbandoned;
    }
  }
}

}  // namespace

lck_mtx& globalLock() {
  static LastingMutex lock;
  return lock.mutex;
}

void startKernel() { initialised = true; }

void stopKernel() {
  while (abandoned) smbp_kernel_thread_wait(std::exchange(abandoned, abandoned->nextAbandoned));
  initialised = false;
}

bool isInitialised(const char* service) {
  if (!initialised) debugPrint("%s: smbp not initialized!", service);
  return initialised;
}

Error smbp_msleep(Channel channel, std::optional<Duration> limit, lck_mtx* mutex,
                  AfterSleep after) {
  if (!isInitialised(__func__)) return Error::NoDevice;
  if (mutex) lck_mtx_unlock(*mutex);
  const Error result = smbp_wait_queue_wait(queueOf(channel), channel, limit);
  if (mutex && after == AfterSleep::Relock) lck_mtx_lock(*mutex);
  return result;
}

void smbp_wakeup(Channel channel) { smbp_wait_queue_broadcast(queueOf(channel), channel); }

void smbp_usleep(std::chrono::microseconds pause) {
  if (!isInitialised(__func__)) return;
  const Unlocked others(globalLock());
  platform::sleepFor(pause);
}

Error smbp_kernel_thread_start(std::function<void()> body, KernelThread*& thread) {
  if (!body) return Error::Interrupted;
  if (!isInitialised(__func__)) return Error::Io;
  joinFinishedThreads();
  try {
    auto started = std::make_unique<KernelThread>();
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

void smbp_kernel_thread_wait(KernelThread* thread) {
  const std::unique_ptr<KernelThread> owner(thread);
  const Unlocked others(globalLock());
  thread->native.join();
}

void smbp_thread_deallocate(KernelThread* thread) {
  thread->nextAbandoned = std::exchange(abandoned, thread);
}

}  // namespace smb
