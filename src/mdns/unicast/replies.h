// What a unicast reply does besides filling the cache. The lock must be held.
#pragma once

#include "mdns/core/question.h"
#include "mdns/wire/message.h"

namespace mdns {

// Asks again over TCP after a truncated answer, and hands an update reply to its records.
void uDNS_ReceiveMsg(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope);

// True when the reply is to the test for defective relays, and so of no other use.
bool HandleRelayTestResponse(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope);

// Whether the question may use a server that has not passed that test.
bool ExemptFromServerTest(const Question& q);

}  // namespace mdns
