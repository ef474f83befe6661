// The host's name on the local link, and the records that publish it.
#pragma once

#include "mdns/core/interfaces.h"

namespace mdns {

// Makes the name from HostNameLabel, and moves to it all records that carry or follow it. Takes
// the lock.
void mDNS_SetFQDN(mDNS& m);

// Chooses another name after a conflict, unless the status callback does.
void mDNS_HostNameCallback(mDNS& m, AuthRecord& rr, Status status);

// The lock must be held.
void advertiseHostRecords(mDNS& m, NetworkInterfaceInfo& intf);
void withdrawHostRecords(mDNS& m, NetworkInterfaceInfo& intf);
void withdrawAllHostRecords(mDNS& m);

}  // namespace mdns
