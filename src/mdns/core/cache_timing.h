// When cached records are refreshed and when they expire. The lock must be held.
#pragma once

#include <cstdint>

#include "mdns/core/cache.h"
#include "mdns/unicast/long_lived_query.h"

namespace mdns {

constexpr Ticks kShortestReconfirmation = seconds(5);

void ScheduleCacheCheck(mDNS& m, size_t slot, Time time);
void ScheduleRecordRefresh(mDNS& m, CacheRecord& cr);

// Ends the record's life about `interval` from now unless it is heard again.
void ReconfirmCacheRecord(mDNS& m, CacheRecord& cr, Ticks interval);

void RenewCacheRecord(mDNS& m, CacheRecord& cr, uint32_t ttl);
void ExtendCachedAnswers(mDNS& m, const Question& q, uint32_t lease);

// The record lasts `ttl` seconds from `start`, and is not asked for again.
void letExpire(mDNS& m, CacheRecord& cr, Time start, uint32_t ttl);

// When the last of the name's records that expire within a second does so; unset if none does.
Time SoonExpiringRecordsDelay(const mDNS& m, NameView name, uint32_t nameHash);

// Stretched, so that our refresh at four fifths of it finds the server's own copy expired.
uint32_t UnicastAnswerTTL(LLQAnswer kind, uint32_t ttl);

// A purged record has expired, but keeps its entity.
void mDNS_PurgeCacheResourceRecord(mDNS& m, CacheRecord& cr);
void PurgeorReconfirmCacheRecord(mDNS& m, CacheRecord& cr);
void mDNS_PurgeBeforeResolve(mDNS& m, const Question& q);

}  // namespace mdns
