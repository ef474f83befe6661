// Withdrawing registered records.
#pragma once

#include "mdns/core/auth_record.h"

namespace mdns {

enum class DeregistrationMode {
  Normal,
  Rapid,     // one goodbye instead of three
  Conflict,  // its duplicates go with it, and all are told StatusNameConflict
  Repeat,    // it may be gone already, which is then not logged
};

// A record that owes goodbyes stays listed as deregistering. Any other goes back to its owner, who
// may have freed it by the time this returns. The lock must be held.
Status mDNS_Deregister_internal(mDNS& m, AuthRecord& rr, DeregistrationMode mode);

// In the normal mode, taking the lock.
Status mDNS_Deregister(mDNS& m, AuthRecord& rr);

// Gives a deregistering record back to its owner. The lock must be held.
void CompleteDeregistration(mDNS& m, AuthRecord& rr);

}  // namespace mdns
