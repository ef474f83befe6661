/*
 * Carries cached and local records to the questions they answer. A received record enters through
 * MoveRecordIntoCache(), is counted for the running questions by CacheRecordAdd(), and is
 * delivered there or, if held back, by CacheRecordDeferredAdd(). The delivery functions act on
 * m.CurrentQuestion, which the walks set. Since a callback may stop that question, code that needs
 * it afterwards first checks that m.CurrentQuestion is still the same. A CNAME can restart a
 * question under another name, up to a limit.
 */
#include "mdns/core/delivery.h"

#include <algorithm>
#include <utility>

#include "mdns/core/answer_rules.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/lock.h"
#include "mdns/core/negative_answers.h"
#include "mdns/core/questions.h"
#include "mdns/core/walk.h"
#include "mdns/must_succeed.h"
#include "mdns/random.h"

namespace mdns {
namespace {

constexpr uint32_t kMostReferrals = 10;
constexpr uint32_t kMostAnswers = 4000;

bool mustFollow(const ResourceRecord& rr, const Question& q, AnswerEvent event) {
  return event != AnswerEvent::Remove && q.qtype != DnsType::CNAME && !rr.isNegative() &&
         rr.rrtype == DnsType::CNAME;
}

// A suppressed question hears only that its time is up.
bool isDeaf(const mDNS& m, const Question& q, const ResourceRecord& rr) {
  // Once an address from a local record has answered, cached records are withheld, adds and
  // removals alike.
  if (q.LOAddressAnswers > 0) {
    logInfo(
        "AnswerCurrentQuestionWithResourceRecord: Question %p %##s (%s) not answering with record "
        "%s due to LOAddressAnswers %d",
        &q, q.qname, q.qtype, rr, q.LOAddressAnswers);
    return true;
  }
  return q.isSuppressed() && !(q.timesOut && rr.isNegative() && m.timenow >= q.stopTime);
}

bool endsPolling(const Question& q, const ResourceRecord& rr, AnswerEvent event) {
  // A long-lived unicast question goes on polling whatever arrives. For others, a cached answer
  // ends it if it is unique or was expected to be, as no second one is awaited.
  if (!q.isActive() || q.isLongLivedUnicast()) return false;
  if (event == AnswerEvent::AddUncached) return q.UnicastRequests == 0;
  return event == AnswerEvent::Add && (q.expectUnique || rr.hasUniqueBit());
}

void callQuestion(mDNS& m, Question& q, const ResourceRecord& rr, AnswerEvent event) {
  const CallbackBracket bracket(m, "AnswerCurrentQuestionWithResourceRecord");
  if (!deniesType(rr, q.qtype)) return q.callback(m, q, &rr, event);
  constexpr uint32_t kDenialTtl = 1;
  // The denial lives on the stack, so the pointer handed to the callback is good only during the
  // call. It is made for the question's own name and type, not those of the denying record.
  CacheRecord denial;
  MakeNegativeCacheRecord(m, denial, q.qname, q, kDenialTtl, rr.InterfaceID, q.server);
  q.callback(m, q, &denial.resrec, event);
}

// So many answers right after a query suggest that the host has come onto another link.
void noteAnswerPacket(mDNS& m, Question& q) {
  constexpr uint32_t kBurst = 10;
  constexpr Ticks kSlowInterval = 27 * kInitialQueryInterval;
  constexpr Ticks kLongestJitter = seconds(4);

  // One packet may bring many records for a question, but counts once.
  if (std::exchange(q.lastAnswerPacket, m.PacketCounter) == m.PacketCounter) return;
  // The order of the tests matters: the counter goes up only for active multicast questions. The
  // tenth packet counted is the first that can set off the restart, and only within a second of
  // our last query.
  if (q.isUnicast() || !q.isActive() || ++q.recentAnswerPackets < kBurst ||
      q.ThisQInterval <= kSlowInterval || m.timenow - q.lastTransmitTime >= TicksPerSecond) {
    return;
  }
  logError(
      "CacheRecordAdd: %##s (%s) got immediate answer burst (%d); restarting exponential backoff "
      "sequence (%d)",
      q.qname, q.qtype, q.recentAnswerPackets, q.ThisQInterval);
  q.ThisQInterval = kInitialQueryInterval;
  // The next query falls one interval after lastQueryTime, thus at the present time plus the
  // random delay: with a delay of 2 seconds, 2 seconds from now. SetNextQueryTime() comes last
  // because it needs both values.
  q.lastQueryTime = m.timenow - kInitialQueryInterval + mDNSRandomUpTo(kLongestJitter);
  SetNextQueryTime(m, q);
}

void countAnswer(Question& q, const CacheRecord& cr, int change) {
  q.CurrentAnswers += change;
  if (cr.isLarge()) q.largeAnswers += change;
  if (cr.resrec.hasUniqueBit()) q.uniqueAnswers += change;
}

// With no time to live and its refresh queries used up, the record expires without being asked for
// again. The 4001st answer to a question is the first to be shed.
void shed(const Question& q, CacheRecord& cr) {
  static LogQuota quota(10);
  if (quota.take()) {
    logError("CacheRecordAdd: %##s (%s) has %d answers; shedding records to resist DOS attack",
             q.qname, q.qtype, q.CurrentAnswers);
  }
  cr.resrec.ttl = 0;
  cr.unansweredQueries = kMostRefreshQueries;
}

// `end` is a reference because a callback may change m.NewQuestionList during the walk, and a copy
// would then mark the wrong place.
void deliverToAll(mDNS& m, CacheRecord& cr, Question* const& end, AnswerEvent event,
                  const char* caller) {
  walkQuestions(m, m.QuestionList, end, caller, [&](const Question& q) {
    if (ResourceRecordAnswersQuestion(cr.resrec, q)) {
      AnswerCurrentQuestionWithResourceRecord(m, cr, event);
    }
  });
}

void deliverToAll(mDNS& m, AuthRecord& rr, Question* first, Question* const& end, AnswerEvent event,
                  const char* caller) {
  walkQuestions(m, first, end, caller, [&](const Question& q) {
    if (rr.isLocalOnly() ? LocalOnlyRecordAnswersQuestion(rr, q)
                         : ResourceRecordAnswersQuestion(rr.resrec, q)) {
      AnswerLocalQuestionWithLocalAuthRecord(m, rr, event);
    }
  });
}

// Whether the question is still running afterwards.
bool asCurrentQuestion(mDNS& m, Question& q, auto deliver) {
  // This overwrites CurrentQuestion and leaves it null, so it must not run inside a walk over
  // questions. Stopping the question moves CurrentQuestion off it, which is how the result is
  // known.
  m.CurrentQuestion = &q;
  deliver();
  return std::exchange(m.CurrentQuestion, nullptr) == &q;
}

void takeBackLocalAddresses(mDNS& m, Question& q) {
  AuthRecord* first = localRecordsOf(m.AuthTable, q.nameHash, q.qname);
  walkRecords(m, first, "LocalRecordRmvEventsForQuestion", [&](AuthRecord& rr) {
    if (m.CurrentQuestion != &q) return;
    if (!rr.isLocalAddress() || !LocalOnlyRecordAnswersQuestion(rr, q)) return;
    if (q.CurrentAnswers > 0 && q.LOAddressAnswers > 0) {
      return AnswerLocalQuestionWithLocalAuthRecord(m, rr, AnswerEvent::Remove);
    }
    logError(
        "LocalRecordRmvEventsForQuestion: ERROR!! CurrentAnswers or LOAddressAnswers is zero %p "
        "%##s (%s) CurrentAnswers %d, LOAddressAnswers %d",
        &q, q.qname, q.qtype, q.CurrentAnswers, q.LOAddressAnswers);
  });
}

}  // namespace

void AnswerCurrentQuestionWithResourceRecord(mDNS& m, CacheRecord& cr, AnswerEvent event) {
  Question& q = *m.CurrentQuestion;
  const ResourceRecord& rr = cr.resrec;
  if (isDeaf(m, q, rr)) return;

  cr.lastUsed = m.timenow;
  // CRActiveQuestion is the one question that keeps the record fresh. A duplicate leaves the
  // asking to another question, so it never takes that role here.
  if (event == AnswerEvent::Add && !q.duplicateOf && cr.CRActiveQuestion != &q) {
    setActiveQuestion(m, cr, &q);
    ScheduleRecordRefresh(m, cr);
  }
  // This comes before the test for a delay, so polling can end although the answer itself is still
  // held back.
  if (endsPolling(q, rr, event)) stopPolling(m, q);
  if (cr.deliveryDelay.isSet()) return;

  // Denials are never reported as removed, and as adds they reach only questions that want
  // intermediate results.
  const bool saysNo = rr.isNegative() || deniesType(rr, q.qtype);
  if (saysNo && (event == AnswerEvent::Remove || !q.returnIntermediates)) return;

  const bool follow = mustFollow(rr, q, event);
  if (q.callback && (!follow || q.returnIntermediates)) callQuestion(m, q, rr, event);
  if (follow && m.CurrentQuestion == &q) AnswerQuestionByFollowingCNAME(m, q, rr);
}

void AnswerQuestionByFollowingCNAME(mDNS& m, Question& q, const ResourceRecord& cname) {
  const DomainName target = copyOf(targetOf(cname).value_or(kRootDomain));
  const bool pointsAtItself = DomainNamesEqual(target, q.qname);
  // Saved before the restart and written back one higher after it, so that the limit holds for the
  // whole chain. A question that has followed ten CNAMEs does not follow an eleventh.
  const uint32_t referrals = q.cnameReferrals;
  if (referrals >= kMostReferrals || pointsAtItself) {
    logError(
        "AnswerQuestionByFollowingCNAME: %p %##s (%s) NOT following CNAME referral %d%s for %s", &q,
        q.qname, q.qtype, referrals, pointsAtItself ? " (Self-Referential)" : "", cname);
    return;
  }
  // It is running, since it has an answer.
  mustSucceed(mDNS_StopQuery_internal(m, q));
  q.qname = target;
  if (q.isUnicast() && IsLocalDomainName(target)) {
    logInfo("AnswerQuestionByFollowingCNAME: Resolving a .local CNAME %p %##s (%s) Record %s", &q,
            q.qname, q.qtype, cname);
    q.InterfaceID = InterfaceId::Unicast;
  }
  // Just stopped, and named from a record that was read whole.
  mustSucceed(mDNS_StartQuery_internal(m, q));
  q.cnameReferrals = referrals + 1;
}

void AnswerLocalQuestionWithLocalAuthRecord(mDNS& m, AuthRecord& rr, AnswerEvent event) {
  Question* q = m.CurrentQuestion;
  const bool isAdd = event != AnswerEvent::Remove;
  if (!q) {
    logError(
        "AnswerLocalQuestionWithLocalAuthRecord: ERROR!! CurrentQuestion NULL while answering with "
        "%s",
        rr.resrec);
    return;
  }
  if (!(rr.kind() & kActiveKinds)) {
    logError(
        "AnswerLocalQuestionWithLocalAuthRecord: *NOT* delivering %s event for local record type "
        "%X %s",
        isAdd ? "Add" : "Rmv", rr.kind(), rr.resrec);
    return;
  }
  if (isAdd) rr.answeredLocalQuestion = true;
  if (!q->callback) return;

  const int change = isAdd ? 1 : -1;
  const bool follow = rr.isLocalAddress() && mustFollow(rr.resrec, *q, event);
  q->CurrentAnswers += change;
  if (!follow || q->returnIntermediates) {
    if (rr.isLocalAddress()) {
      // A local address makes network queries needless, and a LOAddressAnswers above zero makes
      // isDeaf() withhold cached records.
      q->ThisQInterval = kDormant;
      q->LOAddressAnswers += change;
    }
    const CallbackBracket bracket(m, "AnswerLocalQuestionWithLocalAuthRecord");
    q->callback(m, *q, &rr.resrec, event);
  }
  if (follow && m.CurrentQuestion == q) AnswerQuestionByFollowingCNAME(m, *q, rr.resrec);
}

void AnswerInterfaceAnyQuestionsWithLocalAuthRecord(mDNS& m, AuthRecord& rr, AnswerEvent event) {
  deliverToAll(m, rr, m.QuestionList, m.NewQuestionList, event,
               "AnswerInterfaceAnyQuestionsWithLocalAuthRecord");
}

void AnswerAllLocalQuestionsWithLocalAuthRecord(mDNS& m, AuthRecord& rr, AnswerEvent event) {
  deliverToAll(m, rr, m.LocalQuestionList, m.NewLocalQuestionList, event,
               "AnswerAllLocalQuestionsWithLocalAuthRecord");
  if (rr.isLocalOnly()) AnswerInterfaceAnyQuestionsWithLocalAuthRecord(m, rr, event);
}

void CacheRecordAdd(mDNS& m, CacheRecord& cr) {
  // The counts are raised in a pass of their own, before any callback runs, so a callback finds
  // them complete. A record that is held back is counted now as well.
  for (Question& q : each(m.QuestionList)) {
    if (&q == m.NewQuestionList) break;
    if (!ResourceRecordAnswersQuestion(cr.resrec, q)) continue;
    noteAnswerPacket(m, q);
    countAnswer(q, cr, 1);
    q.unansweredQueries = 0;
    if (q.CurrentAnswers > kMostAnswers) shed(q, cr);
  }
  if (!cr.deliveryDelay.isSet()) {
    deliverToAll(m, cr, m.NewQuestionList, AnswerEvent::Add, "CacheRecordAdd");
  }
  ScheduleRecordRefresh(m, cr);
}

void CacheRecordDeferredAdd(mDNS& m, CacheRecord& cr) {
  // Cleared first, or the delivery would turn back at its test for a delay. CacheRecordAdd() has
  // counted the answer already, so it is not counted again.
  cr.deliveryDelay = {};
  deliverToAll(m, cr, m.NewQuestionList, AnswerEvent::Add, "CacheRecordDeferredAdd");
}

void NoCacheAnswer(mDNS& m, CacheRecord& cr) {
  logError("No cache space: Delivering non-cached result for %##s", cr.resrec.name);
  // The null end lets the walk reach the new questions too, since they could not find this record
  // in the cache later.
  deliverToAll(m, cr, nullptr, AnswerEvent::AddUncached, "NoCacheAnswer");
}

CacheRecord* MoveRecordIntoCache(mDNS& m, Time delay) {
  const ResourceRecord& received = m.rec.resrec;
  const Bytes data = clip(received.rdata, 0, RecordDataMemoryLength(received));
  CacheGroup* group = FindCacheGroupForRecord(m, received);
  if (!group) group = GetCacheGroup(m, received);
  CacheRecord* cr = group ? TakeCacheRecord(m, *group, data.size()) : nullptr;
  if (!cr) {
    NoCacheAnswer(m, m.rec);
    return nullptr;
  }

  static_cast<CacheState&>(*cr) = m.rec;
  cr->deliveryDelay = delay;
  cr->resrec = received;
  // The copied record still refers to the name and data of `rec`, which the next received record
  // will reuse. Both must point to the cache's own memory before the data is copied over.
  cr->resrec.name = group->name.view;
  cr->resrec.rdata = cr->rdatastorage.bytes();
  std::ranges::copy(data, cr->resrec.rdata.begin());
  *std::exchange(group->rrcache_tail, &cr->next) = cr;
  CacheRecordAdd(m, *cr);
  return cr;
}

void CacheRecordRmvEventsForCurrentQuestion(mDNS& m, Question& q) {
  for (CacheRecord& cr : cachedFor(m, q)) {
    if (cr.resrec.isNegative()) {
      logInfo("CacheRecordRmvEventsForCurrentQuestion: No removal for negative %s", cr.resrec);
      continue;
    }
    if (!SameNameRecordAnswersQuestion(cr.resrec, q)) continue;
    // A record still held back is taken off the counts too, but the delivery below stays silent
    // about it, since the question has not heard of it.
    countAnswer(q, cr, -1);
    // The departing question can no longer keep the record fresh, so another one that it answers
    // takes over, if there is one.
    if (cr.CRActiveQuestion == &q) {
      setActiveQuestion(m, cr, otherQuestionFor(m, cr.resrec, q));
      logInfo("CacheRecordRmvEventsForCurrentQuestion: Question %p now keeps %s fresh",
              cr.CRActiveQuestion, cr.resrec);
    }
    AnswerCurrentQuestionWithResourceRecord(m, cr, AnswerEvent::Remove);
    if (m.CurrentQuestion != &q) break;
  }
}

bool CacheRecordRmvEventsForQuestion(mDNS& m, Question& q) {
  // Nothing is taken back here: a new question has not been served yet, and with local addresses
  // isDeaf() would hold back the removals anyway.
  if (isListed(m.NewQuestionList, q) || q.LOAddressAnswers > 0) {
    logInfo("CacheRecordRmvEventsForQuestion: Question %p %##s (%s) is a new question", &q, q.qname,
            q.qtype);
    return true;
  }
  return asCurrentQuestion(m, q, [&] { CacheRecordRmvEventsForCurrentQuestion(m, q); });
}

bool LocalRecordRmvEventsForQuestion(mDNS& m, Question& q) {
  return isListed(m.NewQuestionList, q) ||
         asCurrentQuestion(m, q, [&] { takeBackLocalAddresses(m, q); });
}

}  // namespace mdns
