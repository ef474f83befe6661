// Records that are published in a unicast zone by dynamic update (RFC 2136): their states, which
// are drawn beside RegistrationState, and when their next message is due. Nothing sends those
// messages. The lock must be held, except for the callback.
#pragma once

#include "mdns/core/auth_record.h"

namespace mdns {

// Starts the registration, or the deregistration of a record that is being withdrawn.
void ActivateUnicastRegistration(mDNS& m, AuthRecord& rr);

// Looks up the zone of every such record again.
void RestartRecordGetZoneData(mDNS& m);
void RecordRegistrationGotZoneData(mDNS& m, Status status, ZoneLookup& lookup);

// For a record that its zone holds, or may hold.
Status uDNS_DeregisterRecord(mDNS& m, AuthRecord& rr);

// Takes the record off the list without telling anybody, so that it can be registered again.
Status UnlinkResourceRecord(mDNS& m, AuthRecord& rr);

// Whether the record's update could share a message that is sent at that time.
bool MayMergeRecordUpdate(mDNS& m, const AuthRecord& rr, Time time);

void scheduleUpdateNow(const mDNS& m, AuthRecord& rr);

// Holds an update back for a moment if others could join it; true if so.
bool waitForOtherUpdates(mDNS& m, AuthRecord& rr);

// Ends the record's outstanding update, its port mapping, its zone lookup and its connection.
void stopZoneActivity(mDNS& m, AuthRecord& rr);

}  // namespace mdns
