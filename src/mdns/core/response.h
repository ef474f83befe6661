// Received responses, by multicast or unicast DNS.
#pragma once

#include "mdns/wire/message.h"

namespace mdns {

struct mDNS;

// Checks the records against the host's own, and caches those that can be trusted. The lock must
// be held.
void mDNSCoreReceiveResponse(mDNS& m, const ReceivedMessage& response, const Envelope& envelope);

}  // namespace mdns
