#include "mdns/core/cache_timing.h"

#include <algorithm>

#include "mdns/core/answer_rules.h"
#include "mdns/core/lock.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/random.h"

namespace mdns {
namespace {

constexpr Ticks kLongestReconfirmation = 0x10000000;

// For a record that no question keeps fresh. A purge dates a record back by as much, so that its
// check is due at once.
constexpr Ticks kIdleGracePeriod = seconds(60);

// Refresh queries go out at 80, 85, 90 and 95 % of the lifetime, each up to 2 % later.
uint32_t lifetimeOf(const CacheRecord& cr) { return uint32_t(seconds(cr.resrec.ttl)); }
uint32_t refreshStep(const CacheRecord& cr) { return lifetimeOf(cr) / 20; }
uint32_t refreshJitter(const CacheRecord& cr) { return lifetimeOf(cr) / 50; }

// How long a check may wait, so that it can be done together with others.
uint32_t gracePeriod(const CacheRecord& cr) {
  constexpr uint32_t kShortTtl = 10;
  if (!cr.CRActiveQuestion) return kIdleGracePeriod;
  if (cr.unansweredQueries < kMostRefreshQueries) return refreshJitter(cr);
  if (cr.resrec.ttl > kShortTtl) return TicksPerSecond;
  return cr.resrec.ttl > 0 ? TicksPerSecond / 10 : 0;
}

}  // namespace

void ScheduleCacheCheck(mDNS& m, size_t slot, Time time) {
  pullForward(m.rrcache_slotcheck[slot], time);
  pullForward(m.NextCacheSweep, time);
}

void ScheduleRecordRefresh(mDNS& m, CacheRecord& cr) {
  cr.nextRequiredQuery = cr.expiry();
  if (cr.CRActiveQuestion && cr.unansweredQueries < kMostRefreshQueries) {
    const uint32_t lead = refreshStep(cr) * (kMostRefreshQueries - cr.unansweredQueries);
    cr.nextRequiredQuery = cr.expiry() - lead + mDNSRandomUpTo(refreshJitter(cr));
  }
  ScheduleCacheCheck(m, slotOf(cr.resrec.nameHash), cr.nextRequiredQuery + gracePeriod(cr));
}

void ReconfirmCacheRecord(mDNS& m, CacheRecord& cr, Ticks interval) {
  interval = std::clamp(interval, kShortestReconfirmation, kLongestReconfirmation);
  if (cr.expiry() - m.timenow <= interval * 4 / 3) return;

  // The records of one batch share their jitter, so that their queries can share a message.
  constexpr uint32_t kJitterRange = 0x3FFFFFFF;
  if (m.ReconfirmJitter == 0) m.ReconfirmJitter = 1 + mDNSRandomUpTo(kJitterRange);
  interval += Ticks(m.ReconfirmJitter % uint32_t(interval / 3 + 1));

  // With three quarters of its life behind it, the record's refresh queries are about to begin.
  cr.timeReceived = m.timenow - 3 * interval;
  cr.resrec.ttl = uint32_t(4 * interval + TicksPerSecond - 1) / TicksPerSecond;
  ScheduleRecordRefresh(m, cr);
}

void RenewCacheRecord(mDNS& m, CacheRecord& cr, uint32_t ttl) {
  cr.timeReceived = m.timenow;
  cr.resrec.ttl = ttl;
  cr.unansweredQueries = 0;
  ScheduleRecordRefresh(m, cr);
}

void ExtendCachedAnswers(mDNS& m, const Question& q, uint32_t lease) {
  for (CacheRecord& cr : cachedFor(m, q)) {
    if (cr.CRActiveQuestion == &q) RenewCacheRecord(m, cr, lease);
  }
}

void letExpire(mDNS& m, CacheRecord& cr, Time start, uint32_t ttl) {
  cr.timeReceived = start;
  cr.resrec.ttl = ttl;
  cr.unansweredQueries = kMostRefreshQueries;
  ScheduleRecordRefresh(m, cr);
}

Time SoonExpiringRecordsDelay(const mDNS& m, NameView name, uint32_t nameHash) {
  constexpr Ticks kHorizon = 0x10000000;
  const Time longAgo = m.timenow - kHorizon;
  Time delay = longAgo;
  for (const CacheRecord& cr : cachedUnder(m, nameHash, name)) {
    if (cr.expiry() <= m.timenow + TicksPerSecond && cr.expiry() > delay) delay = cr.expiry();
  }
  return delay > longAgo ? delay.nonZero() : Time();
}

uint32_t UnicastAnswerTTL(LLQAnswer kind, uint32_t ttl) {
  constexpr uint32_t kLongestTtl = 0x60000000 / TicksPerSecond;
  constexpr uint32_t kShortestTtl = 15;
  if (kind == LLQAnswer::Complete) return kLLQLease;
  if (kind == LLQAnswer::Events) return ttl == kRemovalTtl ? 0 : kLLQLease;
  ttl = std::min(ttl, kLongestTtl);
  return std::max(ttl + ttl / 4 + 2, kShortestTtl);
}

void mDNS_PurgeCacheResourceRecord(mDNS& m, CacheRecord& cr) {
  checkLockHeld(m, "mDNS_PurgeCacheResourceRecord");
  letExpire(m, cr, m.timenow - kIdleGracePeriod, 0);
}

void PurgeorReconfirmCacheRecord(mDNS& m, CacheRecord& cr) {
  const ResourceRecord& rr = cr.resrec;
  const bool purge = rr.isNegative() || isAddressType(rr.rrtype) || rr.rrtype == DnsType::SRV;
  logInfo("PurgeorReconfirmCacheRecord: %s Resourcerecord %s, RecordType %x",
          purge ? "Purging" : "Reconfirming", rr, rr.RecordType);
  if (purge) {
    mDNS_PurgeCacheResourceRecord(m, cr);
  } else {
    ReconfirmCacheRecord(m, cr, kShortestReconfirmation);
  }
}

void mDNS_PurgeBeforeResolve(mDNS& m, const Question& q) {
  for (CacheRecord& cr : cachedFor(m, q)) {
    if (!SameNameRecordAnswersQuestion(cr.resrec, q)) continue;
    logInfo("mDNS_PurgeBeforeResolve: Flushing %s", cr.resrec);
    mDNS_PurgeCacheResourceRecord(m, cr);
  }
}

}  // namespace mdns
