// Records which say that a name has no record of a type. The lock must be held.
#pragma once

#include "mdns/core/cache.h"
#include "mdns/unicast/long_lived_query.h"
#include "mdns/wire/message.h"

namespace mdns {

// For the type and class of `asked`. The record refers to `name` until it is cached.
void MakeNegativeCacheRecord(mDNS& m, CacheRecord& cr, NameView name, const Question& asked,
                             uint32_t ttl, InterfaceId id, DNSServer* server);

// Tells CurrentQuestion that there is no answer, caches nothing, and leaves it dormant.
void GenerateNegativeResponse(mDNS& m);

// Deals with those of our questions that a unicast reply repeats and has not answered.
void noteMissingAnswers(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope,
                        LLQAnswer llqAnswer);

}  // namespace mdns
