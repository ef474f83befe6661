// Transaction signatures with HMAC-MD5 (RFC 2845).
#pragma once

#include <cstdint>

#include "mdns/unicast/credentials.h"
#include "mdns/wire/message.h"

namespace mdns {

// Appends the TSIG record. False, with the message as it was, without room or a time of day.
bool DNSDigest_SignMessage(DNSMessage& message, const CredentialEntry& credentials, uint16_t error);

// What the reply's TSIG record says of our signature. The reply's own signature is not verified.
// `name` is for the log. The lock must be held.
Status CheckTSIGError(mDNS& m, const ReceivedMessage& reply, NameView name);

}  // namespace mdns
