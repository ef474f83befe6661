// The host as one that wants to sleep, and for that looks for a proxy to answer in its stead. The
// lock must be held.
#pragma once

#include "mdns/core/cache.h"
#include "mdns/core/interfaces.h"
#include "mdns/wire/message.h"

namespace mdns {

// Start and stop the browse for proxies on an interface.
void mDNS_ActivateNetWake_internal(mDNS& m, NetworkInterfaceInfo& intf);
void mDNS_DeactivateNetWake_internal(mDNS& m, NetworkInterfaceInfo& intf);
void ResetNetWakeState(const mDNS& m, NetworkInterfaceInfo& intf);

// Among the cached answers of a browse, other than this host and the two records given.
const CacheRecord* FindBestSleepProxy(const mDNS& m, const Question& browse,
                                      const CacheRecord* excluded = nullptr,
                                      const CacheRecord* alsoExcluded = nullptr);

// A proxy's reply to the host's registration.
void mDNSCoreReceiveUpdateR(mDNS& m, const ReceivedMessage& reply, InterfaceId id);

bool HaveAdvertisedServices(const mDNS& m);

// Tells the platform whether the host can sleep without anybody losing a service.
void RecomputeSleepPermission(mDNS& m);

}  // namespace mdns
