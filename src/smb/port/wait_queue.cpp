#include "smb/port/wait_queue.h"

#include <condition_variable>
#include <utility>

#include "smb/port/debug_print.h"

namespace smb {
namespace {

// Once set, it stays set.
struct Event {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;  // written under this mutex and the global lock
};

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

}  // namespace

struct WaitQueue {
  // Lies on the stack of the thread that sleeps, which alone links and unlinks it.
  struct Waiter {
    Channel channel;
    Waiter* next;
    Event event;
  };

  Waiter* first = nullptr;
};

Error smbp_wait_queue_create(WaitQueue*& queue) {
  queue = new (std::nothrow) WaitQueue;
  return queue ? Error::None : Error::OutOfMemory;
}

void smbp_wait_queue_destroy(WaitQueue*& queue) {
  if (queue && queue->first) return debugPrint("smbp_wait_queue_destroy: still have waiters");
  delete std::exchange(queue, nullptr);
}

// Wakers hold the global lock, so none can come between the caller's last look and the link.
Error smbp_wait_queue_wait(WaitQueue& queue, Channel channel, std::optional<Duration> limit,
                           lck_mtx* mutex, AfterSleep after) {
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
  return waiter.event.set ? Error::None : Error::WouldBlock;
}

void smbp_wait_queue_broadcast(WaitQueue& queue, Channel channel) {
  for (WaitQueue::Waiter* waiter = queue.first; waiter; waiter = waiter->next) {
    if (waiter->channel == channel) smbpi_event_set(waiter->event);
  }
}

}  // namespace smb
