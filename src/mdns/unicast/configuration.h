// Reloading the unicast DNS configuration from the platform.
#pragma once

#include "mdns/core/auth_record.h"

namespace mdns {

// Brings questions, the cache and the host's dynamic name into line with it. Takes the lock, and
// always succeeds.
Status uDNS_SetupDNSConfig(mDNS& m);

// Passes the fate of the dynamic name's records on to the platform.
void HostNameStatusCallback(mDNS& m, AuthRecord& rr, Status status);

}  // namespace mdns
