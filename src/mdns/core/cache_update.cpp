/*
 * Merges the records of one response into the cache, one take() per record, and settles what they
 * replace in a closing finish(). take() renews, ends or discards a matching cached record, and
 * otherwise adds the received one. Records with the unique bit gather on flushList_ along the way.
 * finish() then ages the other records of each such set and releases the new ones whose delivery
 * was held back, so it must run after the last take().
 */
#include "mdns/core/cache_update.h"

#include <algorithm>
#include <utility>

#include "mdns/core/answer_rules.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/delivery.h"
#include "mdns/core/questions.h"
#include "mdns/core/state.h"
#include "mdns/log.h"

namespace mdns {
namespace {

// False too with exactly one second left, as after letExpire() with a TTL of 1, so that a repeated
// goodbye does not start the second anew.
bool outlivesNextSecond(const mDNS& m, const CacheRecord& cr) {
  return cr.expiry() - m.timenow > TicksPerSecond;
}

// Some devices send a TXT record with both of these, so often that it is not worth a log line.
bool isCommonSlip(const ResourceRecord& rr, uint32_t freshTtl) {
  constexpr uint32_t kEarlierTtl = 240;
  constexpr uint32_t kLaterTtl = 60;
  return rr.rrtype == DnsType::TXT && rr.ttl == kEarlierTtl && freshTtl == kLaterTtl;
}

// A later removal takes one off uniqueAnswers for a record with the unique bit. Questions counted
// this one as shared, so the count must go up together with the change of type.
void makeUnique(const mDNS& m, CacheRecord& cr, RecordKind kind) {
  for (Question& q : each(m.QuestionList)) {
    if (ResourceRecordAnswersQuestion(cr.resrec, q)) ++q.uniqueAnswers;
  }
  cr.resrec.RecordType = kind;
}

void discardForCaseChange(mDNS& m, CacheRecord& cached, const ResourceRecord& received) {
  letExpire(m, cached, m.timenow, 0);
  const size_t slot = slotOf(received.nameHash);
  logInfo("Discarding due to domainname case change old: %s", cached.resrec);
  logInfo("Discarding due to domainname case change new: %s", received);
  logInfo("Discarding due to domainname case change in %d slot %3d in %d %d",
          cached.nextRequiredQuery - m.timenow, slot, m.rrcache_slotcheck[slot] - m.timenow,
          m.NextCacheSweep - m.timenow);
}

void stopFirstPoller(const mDNS& m, const CacheRecord& cr) {
  Question* poller = findIn(m.QuestionList, [&](const Question& q) {
    return q.isActive() && !q.longLived && ResourceRecordAnswersQuestion(cr.resrec, q);
  });
  if (poller) stopPolling(m, *poller);
}

}  // namespace

void CacheUpdate::take() {
  const ResourceRecord& received = m_.rec.resrec;
  for (CacheRecord& cached : cachedUnder(m_, received.nameHash, received.name)) {
    if (haveSameSource(received, cached.resrec) && sameContent(received, cached.resrec) &&
        merge(cached, received)) {
      return;
    }
  }
  if (received.ttl > 0) add(received);
}

bool CacheUpdate::merge(CacheRecord& cached, const ResourceRecord& received) {
  if (received.hasUniqueBit()) {
    if (!holdsEvents_) putOnFlushList(cached);
    if (!cached.resrec.hasUniqueBit()) makeUnique(m_, cached, received.RecordType);
  }
  // The names in the data may still differ in case. Then the old record goes at once and take()
  // adds the received one, unless that is a goodbye.
  if (!SameRecordData(received, cached.resrec.rdata, DomainNamesIdentical)) {
    discardForCaseChange(m_, cached, received);
    return false;
  }
  if (received.ttl > 0) {
    RenewCacheRecord(m_, cached, received.ttl);
    if (cached.resrec.hasUniqueBit()) stopFirstPoller(m_, cached);
  } else if (outlivesNextSecond(m_, cached)) {
    // After a goodbye, other holders of the record get a second to speak up.
    letExpire(m_, cached, m_.timenow, 1);
  }
  return true;
}

void CacheUpdate::add(const ResourceRecord& received) {
  const bool replacesSet = received.hasUniqueBit() && !holdsEvents_;
  // For a record that replaces its set, this time only holds delivery back: while it is set, the
  // add inside MoveRecordIntoCache() tells no question. finish() puts the real time in its place.
  const Time delay = replacesSet ? (m_.timenow + TicksPerSecond).nonZero()
                                 : SoonExpiringRecordsDelay(m_, received.name, received.nameHash);
  CacheRecord* added = MoveRecordIntoCache(m_, delay);
  if (!added) return;
  if (replacesSet) {
    putOnFlushList(*added);
  } else if (delay.isSet()) {
    ScheduleCacheCheck(m_, slotOf(received.nameHash), delay);
  }
}

void CacheUpdate::putOnFlushList(CacheRecord& cr) {
  if (!std::exchange(cr.isOnFlushList, true)) flushList_.push_back(&cr);
}

// Goes by flushList_, which finish() empties, so it must be asked before that.
bool CacheUpdate::hasTakenRecordPointingTo(const ResourceRecord& rr) const {
  return std::ranges::any_of(flushList_, [&](const CacheRecord* cr) {
    const std::optional<NameView> target = targetOf(cr->resrec);
    return target && hasName(rr, cr->resrec.dataHash, *target);
  });
}

void CacheUpdate::flushSibling(CacheRecord& sibling, const CacheRecord& fresh) {
  ResourceRecord& rr = sibling.resrec;
  const uint32_t freshTtl = fresh.resrec.ttl;
  const bool livesOn = outlivesNextSecond(m_, sibling);

  if (livesOn && m_.timenow - sibling.timeReceived < TicksPerSecond) {
    // It belongs to the same burst, and the records of a set must expire together.
    if (rr.ttl != freshTtl && freshTtl > 1) {
      if (!isUnicastDns_ && !isCommonSlip(rr, freshTtl)) {
        logInfo("Correcting TTL from %4d to %4d for %s", rr.ttl, freshTtl, rr);
      }
      // With 120 here and 4500 in the fresh record, both last 4500 seconds from now, since the
      // time received is reset too. A fresh TTL of 0 or 1 marks a record on its way out and is not
      // copied.
      rr.ttl = freshTtl;
    }
    sibling.timeReceived = m_.timenow;
  } else if (sibling.timeReceived == m_.timenow && rr.ttl == 1 &&
             sibling.unansweredQueries == kMostRefreshQueries) {
    logInfo("Cache flush for DE record %s", rr);
    // The record had its goodbye in this very response and is now replaced as well, so the second
    // of grace is dropped.
    rr.ttl = 0;
  } else if (livesOn) {
    // The tick earlier tells it from a goodbye of this very response.
    return letExpire(m_, sibling, m_.timenow - 1, 1);
  }
  ScheduleRecordRefresh(m_, sibling);
}

void CacheUpdate::finish() {
  for (CacheRecord* fresh : std::exchange(flushList_, {})) {
    fresh->isOnFlushList = false;
    const ResourceRecord& rr = fresh->resrec;
    for (CacheRecord& sibling : cachedUnder(m_, rr.nameHash, rr.name)) {
      if (haveSameSource(rr, sibling.resrec) && rr.rrtype == sibling.resrec.rrtype &&
          rr.rrclass == sibling.resrec.rrclass) {
        flushSibling(sibling, *fresh);
      }
    }
    if (!fresh->deliveryDelay.isSet()) continue;

    // Questions hear of the old records' removal before they hear of the new one.
    fresh->deliveryDelay = SoonExpiringRecordsDelay(m_, rr.name, rr.nameHash);
    // If an old record was just given until one tick short of a second from now, the new one waits
    // for that moment. With nothing about to expire it is delivered right away.
    if (fresh->deliveryDelay.isSet()) {
      ScheduleCacheCheck(m_, slotOf(rr.nameHash), fresh->deliveryDelay);
    } else {
      CacheRecordDeferredAdd(m_, *fresh);
    }
  }
}

}  // namespace mdns
