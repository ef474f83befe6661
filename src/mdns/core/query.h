// Received queries (RFC 6762, sections 5 to 8). Only a legacy querier, one that does not ask from
// port 5353, is answered here; for all others the answer is planned in the records. The lock must
// be held.
#pragma once

#include <cstddef>

#include "mdns/core/auth_record.h"
#include "mdns/core/question.h"
#include "mdns/wire/message.h"

namespace mdns {

void HandleQueryMessage(mDNS& m, const ReceivedMessage& query, const Envelope& envelope);

// True when `response` holds a reply to send.
bool ProcessQuery(mDNS& m, const ReceivedMessage& query, const Envelope& envelope,
                  DNSMessage& response);

// Answers which entry it has used.
size_t NoteDuplicateQuery(DuplicateQueries& table, Time time, InterfaceId id, AddressType type);

}  // namespace mdns
