// Registering records, and scheduling their probes and announcements. Unless it says otherwise,
// an operation needs the lock held.
#pragma once

#include <optional>

#include "mdns/core/auth_record.h"

namespace mdns {

// The record has been set up, and has its name and data. After a failure it is in no list. A
// record that needs no probing is acknowledged at once.
Status mDNS_Register_internal(mDNS& m, AuthRecord& rr);

// The same, taking the lock.
Status mDNS_Register(mDNS& m, AuthRecord& rr);

void InitializeLastAPTime(mDNS& m, AuthRecord& rr);
void SetNextAnnounceProbeTime(mDNS& m, const AuthRecord& rr);

// Only a record that is still to be probed gets probes.
void restartProbing(mDNS& m, AuthRecord& rr, uint8_t announcements = kAnnounceCount);

void AcknowledgeRecord(mDNS& m, AuthRecord& rr);
void SetTargetToHostName(mDNS& m, AuthRecord& rr);
std::optional<NameView> SetUnicastTargetToHostName(mDNS& m, AuthRecord& rr);
void InstallPendingRData(mDNS& m, AuthRecord& rr);

// Many conflicts slow the probing down.
void CountProbeFailure(mDNS& m, const AuthRecord& rr);

}  // namespace mdns
