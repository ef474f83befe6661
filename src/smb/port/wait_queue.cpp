#include "smb/port/wait_queue.h"

#include <utility>

#include "primitives/mutex.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

// Once set, it stays set.
struct Event {
  primitives::Mutex mutex;
  primitives::CondVar changed;
  bool set KF_GUARDED_BY(mutex) = false;  // and written under the global lock too
};

void smbpi_event_set(Event& event) {
  const primitives::MutexLock lock(event.mutex);
  event.set = true;
  event.changed.notify_one();
}

bool smbpi_event_is_set(Event& event) {
  const primitives::MutexLock lock(event.mutex);
  return event.set;
}

void smbpi_event_wait(Event& event, const std::optional<platform::Deadline>& deadline) {
  primitives::MutexLock lock(event.mutex);
  while (!event.set && !(deadline && deadline->passed())) {
    if (deadline) {
      event.changed.wait_for(lock, deadline->nextBlock());
    } else {
      event.changed.wait(lock);
    }
  }
}

}  // namespace

struct WaitQueue {
  // Lies on the stack of the thread that sleeps, which alone links and unlinks it.
  struct Waiter {
    Channel channel;
    Waiter* next;
    Event event;
  };

  Waiter* first KF_GUARDED_BY(globalLock()) = nullptr;
};

Error smbp_wait_queue_create(WaitQueue*& queue) {
  queue = new (std::nothrow) WaitQueue;
  return queue ? Error::None : Error::OutOfMemory;
}

void smbp_wait_queue_destroy(WaitQueue*& queue) {
  if (queue && queue->first) return debugPrint("smbp_wait_queue_destroy: still have waiters");
  delete std::exchange(queue, nullptr);
}

// Wakers hold the global lock, so none can come between the caller's last look and the link. The
// caller's mutex is given up, and taken back, as the arguments say, which the analysis cannot
// follow.
Error smbp_wait_queue_wait(WaitQueue& queue, Channel channel, std::optional<Duration> limit,
                           lck_mtx* mutex, AfterSleep after) KF_NO_THREAD_SAFETY_ANALYSIS {
  const std::optional<platform::Deadline> deadline(limit);
  WaitQueue::Waiter waiter{channel, queue.first};
  queue.first = &waiter;
  if (mutex) lck_mtx_unlock(*mutex);
  {
    const Unlocked others(globalLock());
    smbpi_event_wait(waiter.event, deadline);
  }
  WaitQueue::Waiter** link = &queue.first;
  while (*link != &waiter) link = &(*link)->next;
  *link = waiter.next;
  if (mutex && after == AfterSleep::Relock) lck_mtx_lock(*mutex);
  return smbpi_event_is_set(waiter.event) ? Error::None : Error::WouldBlock;
}

void smbp_wait_queue_broadcast(WaitQueue& queue, Channel channel) {
  for (WaitQueue::Waiter* waiter = queue.first; waiter; waiter = waiter->next) {
    if (waiter->channel == channel) smbpi_event_set(waiter->event);
  }
}

}  // namespace smb
