// Where every received message enters the responder.
#pragma once

#include "mdns/wire/message.h"

namespace mdns {

struct mDNS;

// Safe on any bytes. Takes the lock.
void mDNSCoreReceive(mDNS& m, Bytes bytes, const Envelope& envelope);

}  // namespace mdns
