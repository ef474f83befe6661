// The host as a sleep proxy: it holds the records of sleeping hosts of its links, and wakes them
// when they are needed. The held records are the responder's own. The lock must be held, except
// for the callback.
#pragma once

#include <span>

#include "mdns/core/auth_record.h"
#include "mdns/wire/message.h"

namespace mdns {

// A DNS update with a lease option and an owner option. It is always answered, unless it does not
// come from the link to the proxy's socket.
void HandleProxyRegistration(mDNS& m, const ReceivedMessage& update, const Envelope& envelope);

// Both drop records of the owner, from `first` on, without waking it: the first those that equal a
// newly received one, the second those of an earlier sleep.
void ClearIdenticalProxyRecords(mDNS& m, const OwnerData& owner, AuthRecord* first,
                                const ResourceRecord& received);
void ClearProxyRecords(mDNS& m, const OwnerData& owner, AuthRecord* first, InterfaceId id);

// A host that sends its owner option itself is awake.
void dropRecordsOfAwakeOwners(mDNS& m, std::span<const Option> options, InterfaceId id);

// Withdraws a held record without goodbye or wake-up.
void dropQuietly(mDNS& m, AuthRecord& rr);

// Withdraws the owner's records, which schedules the frames that wake it.
void ScheduleWakeup(mDNS& m, InterfaceId id, const OwnerData& owner);
void ScheduleWakeupForList(mDNS& m, InterfaceId id, const OwnerData& owner, AuthRecord* first);

void SendWakeupPacket(mDNS& m, InterfaceId id, const HardwareAddress& target,
                      const std::array<uint8_t, 6>& password);

void SPSRecordCallback(mDNS& m, AuthRecord& rr, Status status);

}  // namespace mdns
