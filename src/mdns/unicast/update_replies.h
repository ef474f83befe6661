// What a zone server's reply to a dynamic update does to a record. The lock must be held.
#pragma once

#include "mdns/core/auth_record.h"
#include "mdns/wire/message.h"

namespace mdns {

// `name` is for the log.
Status UpdateResultStatus(mDNS& m, NameView name, const ReceivedMessage& reply);

// Errors are retried and not reported. The record may be gone afterwards.
void hndlRecordUpdateReply(mDNS& m, AuthRecord& rr, Status status, Ticks jitter);

// Schedules the refresh of a lease, or else a retry. A jitter of zero is drawn afresh.
void SetRecordRetry(const mDNS& m, AuthRecord& rr, Ticks jitter);

}  // namespace mdns
