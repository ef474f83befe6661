// The start and the exit of the multicast and unicast DNS responder (RFC 6762, RFC 6763).
//
// It has no thread, no receive loop and no periodic step. Between its start and its exit it holds
// its sockets and sends nothing by itself; probes, announcements and queries are only scheduled.
#pragma once

#include <span>

#include "mdns/core/state.h"

namespace mdns {

// Forgets all that `m` held. The platform and the storage must last until the final exit. After a
// failure, also for want of memory, nothing is left open and no exit is needed.
Status mDNS_Init(mDNS& m, PlatformSupport& support, std::span<CacheEntity> cacheStorage,
                 bool advertiseAddresses, CoreCallback callback, void* context);

// The platform calls this when it is ready.
void mDNSCoreInitComplete(mDNS& m, Status status);

// Withdraws everything. Records that owe a goodbye stay listed.
void mDNS_StartExit(mDNS& m);

// Closes the platform and empties the cache.
void mDNS_FinalExit(mDNS& m);

// Gives up the goodbyes that multicast records still owe. The lock must be held.
void DiscardDeregistrations(mDNS& m);

}  // namespace mdns
