// The queues in which threads sleep on channels. All of this needs the global lock held.
#pragma once

#include <optional>

#include "smb/port/kernel.h"

namespace smb {

struct WaitQueue;

// OutOfMemory leaves `queue` null.
Error smbp_wait_queue_create(WaitQueue*& queue);

// Frees the queue and makes the pointer null, unless a thread still sleeps in it.
void smbp_wait_queue_destroy(WaitQueue*& queue) KF_REQUIRES(globalLock());

// As smbp_msleep. A sleep needs no memory.
Error smbp_wait_queue_wait(WaitQueue& queue, Channel channel, std::optional<Duration> limit = {},
                           lck_mtx* mutex = nullptr, AfterSleep after = AfterSleep::Relock)
    KF_REQUIRES(globalLock());

void smbp_wait_queue_broadcast(WaitQueue& queue, Channel channel) KF_REQUIRES(globalLock());

}  // namespace smb
