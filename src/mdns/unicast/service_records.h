// A service in a unicast zone can be published only while it has a target host and, behind NAT, a
// port mapping. Its other records follow its SRV record. The lock must be held, except for the
// callback.
#pragma once

#include "mdns/core/auth_record.h"

namespace mdns {

// The SRV record to which a PTR or TXT record belongs, or null. `caller` is for the log.
AuthRecord* serviceRecordOf(const AuthRecord& rr, const char* caller);

bool needsPortMapping(const mDNS& m, const AuthRecord& srv);
void loseTarget(AuthRecord& srv);

// Acts on a change of the service's target, or of its need for a mapping.
void UpdateOneSRVRecord(mDNS& m, AuthRecord& srv);

// The server has answered the update that such a change has caused.
void hndlSRVChanged(mDNS& m, AuthRecord& srv);

// Registers or withdraws the service's other records.
void UpdateAllServiceRecords(mDNS& m, const AuthRecord& srv, bool publish);
void RegisterAllServiceRecords(mDNS& m, AuthRecord& srv);

void StartRecordNatMap(mDNS& m, AuthRecord& srv);
void CompleteRecordNatMap(mDNS& m, NATTraversalInfo& mapping);

}  // namespace mdns
