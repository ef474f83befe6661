// The service by which the host offers to be a sleep proxy.
#pragma once

#include <cstdint>

#include "mdns/core/services.h"

namespace mdns {

inline constexpr DomainName kSleepProxyType = nameFromLabels({"_sleep-proxy", "_udp"});

// Type 0 switches it off. The four numbers go into the service's name, by which sleepers choose
// their proxy. The lock must be held.
void mDNSCoreBeSleepProxyServer_internal(mDNS& m, uint8_t type, uint8_t portability,
                                         uint8_t marginalPower, uint8_t totalPower);

void ProxyServiceCallback(mDNS& m, ServiceRecordSet& set, Status status);

DomainLabel FormatProxyName(const mDNS& m);

}  // namespace mdns
