#include "mdns/core/questions.h"

#include <utility>

#include "mdns/core/answer_rules.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/lock.h"
#include "mdns/core/state.h"
#include "mdns/core/suppression.h"
#include "mdns/log.h"
#include "mdns/random.h"
#include "mdns/unicast/long_lived_query.h"
#include "mdns/unicast/tcp.h"
#include "mdns/unicast/zone_lookup.h"
#include "mdns/wire/service_name.h"

namespace mdns {
namespace {

constexpr uint8_t kWakeOnResolveCount = 3;

Question*& listFor(mDNS& m, const Question& q) {
  return staysOnHost(q.InterfaceID) ? m.LocalQuestionList : m.QuestionList;
}

void repairTarget(Question& q) {
  const bool isUsable = (q.Target.isV4() || q.Target.isV6()) &&
                        (q.targetPort == kUnicastDnsPort || q.targetPort == kMulticastDnsPort);
  if (isUsable) return;
  if (q.Target.isSet()) {
    logError(
        "mDNS_StartQuery_internal: Warning! Target.type = %ld port = %u (Client forgot to "
        "initialize before calling mDNS_StartQuery? for question %##s)",
        q.Target.type, q.targetPort, q.qname);
  }
  q.Target = {};
  q.targetPort = 0;
}

bool needsUnicastDns(const Question& q) {
  return q.InterfaceID == InterfaceId::Unicast || q.Target.isSet() ||
         (!staysOnHost(q.InterfaceID) && !q.forceMulticast && !IsLocalDomainName(q.qname));
}

void startAfresh(mDNS& m, Question& q) {
  static_cast<QuestionState&>(q) = {};
  q.targetQueryId = needsUnicastDns(q) ? FreshMessageID(m) : 0;
  q.nameHash = DomainNameHash(q.qname);
  q.answerDelay = SoonExpiringRecordsDelay(m, q.qname, q.nameHash);
  q.lastQueryTime = q.lastTransmitTime = m.timenow;
  q.ThisQInterval = kInitialQueryInterval;
  q.lastAnswerPacket = m.PacketCounter;
  q.credentials = AuthInfoForQuestion(m, q);
  q.SuppressQuery = q.SuppressUnusable && ShouldSuppressQuery(m, q.qname, q.qtype, q.InterfaceID);
  q.duplicateOf = EarlierIdenticalQuestion(m, q);
  if (q.duplicateOf) q.credentials = q.duplicateOf->credentials;
  if (q.wakeOnResolve) {
    q.wakeUpsLeft = kWakeOnResolveCount;
    mDNS_PurgeBeforeResolve(m, q);
  }
  if (q.answerDelay.isSet()) {
    logInfo(
        "mDNS_StartQuery_internal: Delaying answering for %d ticks while cache stabilizes for %##s "
        "(%s)",
        q.answerDelay - m.timenow, q.qname, q.qtype);
  }
}

// Answers the seconds that the question's servers may take.
uint32_t startUnicast(mDNS& m, Question& q) {
  const uint32_t timeout = SelectValidServers(m, q);
  if (q.duplicateOf) {
    q.validServers = q.duplicateOf->validServers;
    q.server = q.duplicateOf->server;
  } else {
    q.server = GetServerForQuestion(m, q);
  }
  logInfo("mDNS_StartQuery_internal: %##s (%s) asks %#a for up to %d seconds", q.qname, q.qtype,
          addressOf(q.server), timeout);
  StartUnicastQuerying(m, q, false);
  if (q.longLived) startEventPortMapping(m);
  return timeout;
}

void startOnNetwork(mDNS& m, Question& q) {
  const uint32_t serverTimeout = q.isUnicast() ? startUnicast(m, q) : 0;
  if (q.timesOut) {
    const uint32_t timeout = q.isUnicast() ? serverTimeout : GetTimeoutForMcastQuestion(m, q);
    q.stopTime = (m.timenow + seconds(timeout)).nonZero();
    PullQuestionStopTime(m, q);
  }
  SetNextQueryTime(m, q);
}

void handOver(mDNS& m, Question& leaving, Question& heir) {
  static_cast<QueryProgress&>(heir) = leaving;
  leaving.localSocket = nullptr;
  leaving.nta = nullptr;
  if (heir.nta) {
    logInfo("UpdateQuestionDuplicates transferred nta pointer for %##s (%s)", heir.qname,
            heir.qtype);
    heir.nta->context = &heir;
  }
  if (leaving.tcp) logInfo("UpdateQuestionDuplicates did not transfer tcp pointer");
  if (leaving.llqState == LLQ_Established) {
    logInfo("UpdateQuestionDuplicates transferred LLQ state for %##s (%s)", heir.qname, heir.qtype);
    leaving.llqState = LLQ_HandedOver;
  }
  SetNextQueryTime(m, heir);
}

void moveCursorsPast(mDNS& m, const Question& q) {
  if (m.RestartQuestion == &q) {
    logError("mDNS_StopQuery_internal: Just deleted the current restart question: %##s (%s)",
             q.qname, q.qtype);
  }
  for (Question** cursor :
       {&m.CurrentQuestion, &m.NewQuestionList, &m.NewLocalQuestionList, &m.RestartQuestion}) {
    movePast(*cursor, q);
  }
}

}  // namespace

Status mDNS_StartQuery_internal(mDNS& m, Question& q) {
  if (isListed(m.QuestionList, q) || isListed(m.LocalQuestionList, q)) {
    logError("Error! Tried to add a question %##s (%s) %p that's already in the active list",
             q.qname, q.qtype, &q);
    return StatusAlreadyRegistered;
  }
  repairTarget(q);
  if (m.rrcache_size == 0) return StatusNoCache;
  if (!NameView(q.qname).isValid()) {
    logError("Attempt to start query with invalid qname %##s (%s)", q.qname, q.qtype);
    return StatusInvalid;
  }
  const InterfaceId id = q.InterfaceID;
  if (isSet(id) && !staysOnHost(id) && id != InterfaceId::Unicast && !LookupInterfaceByID(m, id)) {
    logError(
        "Note: InterfaceID %p for question %##s (%s) not currently found in active interface list",
        id, q.qname, q.qtype);
  }

  startAfresh(m, q);
  appendTo(listFor(m, q), q);
  Question*& firstNew = staysOnHost(id) ? m.NewLocalQuestionList : m.NewQuestionList;
  if (!firstNew) firstNew = &q;
  if (!staysOnHost(id)) startOnNetwork(m, q);
  return StatusOk;
}

Status mDNS_StopQuery_internal(mDNS& m, Question& q) {
  if (!removeFrom(listFor(m, q), q)) {
    if (q.ThisQInterval >= kDormant) {
      logError("mDNS_StopQuery_internal: Question %##s (%s) not found in active list", q.qname,
               q.qtype);
    }
    return StatusBadReference;
  }
  UpdateQuestionDuplicates(m, q);
  q.ThisQInterval = kNotActive;
  for (CacheRecord& cr : cachedFor(m, q)) {
    if (cr.CRActiveQuestion == &q) setActiveQuestion(m, cr, otherQuestionFor(m, cr.resrec, q));
  }
  moveCursorsPast(m, q);
  q.next = nullptr;

  dropConnection(q.tcp);
  if (q.localSocket) m.Platform->mDNSPlatformCloseUDP(*std::exchange(q.localSocket, nullptr));
  if (q.isLongLivedUnicast()) endLongLivedQuery(m, q);
  dropZoneLookup(m, q.nta);
  return StatusOk;
}

Status mDNS_StartQuery(mDNS& m, Question& q) {
  const ResponderLock lock(m, "mDNS_StartQuery");
  return mDNS_StartQuery_internal(m, q);
}

Status mDNS_StopQuery(mDNS& m, Question& q) {
  const ResponderLock lock(m, "mDNS_StopQuery");
  return mDNS_StopQuery_internal(m, q);
}

Status mDNS_StartServiceBrowse_internal(mDNS& m, Question& q, NameView type, NameView domain,
                                        InterfaceId id, bool forceMulticast,
                                        QuestionCallback callback, void* context) {
  DomainName name;
  if (!ConstructServiceName(name, nullptr, type, domain)) return StatusBadParameter;
  q.request() = {.InterfaceID = id,
                 .qname = name,
                 .qtype = DnsType::PTR,
                 .longLived = true,
                 .forceMulticast = forceMulticast,
                 .callback = callback,
                 .context = context};
  return mDNS_StartQuery_internal(m, q);
}

const char* domainQueryPrefix(DomainKind kind) {
  constexpr const char* kPrefixes[kDomainKinds] = {"b._dns-sd._udp.", "db._dns-sd._udp.",
                                                   "lb._dns-sd._udp.", "r._dns-sd._udp.",
                                                   "dr._dns-sd._udp."};
  return kPrefixes[kind];
}

Status mDNS_StartDomainQuery(mDNS& m, Question& q, DomainKind kind, std::optional<NameView> domain,
                             InterfaceId id, QuestionCallback callback, void* context) {
  DomainName name;
  if (kind >= kDomainKinds || !DomainNameFromString(name, domainQueryPrefix(kind)) ||
      !JoinDomainNames(name, domain.value_or(kLocalDomain))) {
    return StatusBadParameter;
  }
  q.request() = {.InterfaceID = id,
                 .qname = name,
                 .qtype = DnsType::PTR,
                 .callback = callback,
                 .context = context};
  return mDNS_StartQuery(m, q);
}

void SetNextQueryTime(mDNS& m, const Question& q) {
  checkLockHeld(m, "SetNextQueryTime");
  if (!q.isActive()) return;
  pullForward(q.isUnicast() ? m.NextUnicastTime : m.NextScheduledQuery,
              q.lastQueryTime + q.ThisQInterval);
}

void PullQuestionStopTime(mDNS& m, const Question& q) {
  pullForward(m.NextQuestionStopTime, q.stopTime);
}

void queryAfter(mDNS& m, Question& q, Ticks interval) {
  q.ThisQInterval = interval;
  q.lastQueryTime = m.timenow;
  SetNextQueryTime(m, q);
}

void queryNow(mDNS& m, Question& q, Ticks interval) {
  q.ThisQInterval = interval;
  q.lastQueryTime = m.timenow - interval;
  SetNextQueryTime(m, q);
}

void stopPolling(const mDNS& m, Question& q) {
  q.lastQueryTime = q.lastTransmitTime = m.timenow;
  q.ThisQInterval = kLongestQueryInterval;
  q.recentAnswerPackets = q.UnicastRequests = 0;
}

void StartUnicastQuerying(mDNS& m, Question& q, bool scheduleNow) {
  if (q.duplicateOf) return;
  q.cnameReferrals = 0;
  dropZoneLookup(m, q.nta);
  if (q.longLived) {
    q.llqState = LLQ_InitialRequest;
    q.llqId = 0;
    q.llqServerPort = 0;
    dropConnection(q.tcp);
  }
  if (scheduleNow && !QuestionHasLocalAnswers(m, q)) queryNow(m, q, kInitialQueryInterval);
}

Question* EarlierIdenticalQuestion(const mDNS& m, const Question& q) {
  for (Question& earlier : each(m.QuestionList)) {
    if (&earlier == &q) break;
    const bool hasSameTarget = mDNSAddressesEqual(earlier.Target, q.Target) &&
                               (!q.Target.isSet() || earlier.targetPort == q.targetPort);
    // A public question must not learn the answers of a private one.
    if (earlier.InterfaceID == q.InterfaceID && hasSameTarget &&
        earlier.isLongLivedUnicast() == q.isLongLivedUnicast() &&
        (!earlier.credentials || q.credentials) && earlier.SuppressQuery == q.SuppressQuery &&
        earlier.asksTheSameAs(q)) {
      return &earlier;
    }
  }
  return nullptr;
}

void UpdateQuestionDuplicates(mDNS& m, Question& leaving) {
  Question* leader = leaving.duplicateOf;
  if (leader) {
    logInfo("UpdateQuestionDuplicates: question %p %##s (%s) duplicate of %p %##s (%s)", &leaving,
            leaving.qname, leaving.qtype, leader, leader->qname, leader->qtype);
  }
  for (Question& q : each(m.QuestionList)) {
    if (q.duplicateOf != &leaving) continue;
    q.duplicateOf = leader;
    if (leader) continue;
    leader = &q;
    handOver(m, leaving, q);
  }
}

Question* otherQuestionFor(const mDNS& m, const ResourceRecord& rr, const Question& leaving) {
  return findIn(m.QuestionList, [&](const Question& q) {
    return &q != &leaving && q.isActive() && ResourceRecordAnswersQuestion(rr, q);
  });
}

bool QuestionHasLocalAnswers(const mDNS& m, const Question& q) {
  return findIn(localRecordsOf(m.AuthTable, q.nameHash, q.qname), [&](const AuthRecord& rr) {
    return rr.isLocalAddress() && LocalOnlyRecordAnswersQuestion(rr, q);
  });
}

uint32_t GetTimeoutForMcastQuestion(const mDNS& m, const Question& q) {
  constexpr uint32_t kDefaultTimeout = 5;
  const MulticastResolver* best = nullptr;
  for (const MulticastResolver& resolver : m.ResolverList) {
    if (endsIn(q.qname, resolver.domain) &&
        (!best || CountDomainLabels(resolver.domain) > CountDomainLabels(best->domain))) {
      best = &resolver;
    }
  }
  const uint32_t timeout = best ? best->timeout : kDefaultTimeout;
  logInfo("GetTimeoutForMcastQuestion: question %##s curmatch %p, Timeout %d", q.qname, best,
          timeout);
  return timeout;
}

uint16_t FreshMessageID(const mDNS& m) {
  constexpr int kDraws = 10;
  uint16_t id = 0;
  for (int i = 0; i < kDraws; ++i) {
    id = uint16_t(1 + mDNSRandomUpTo(UINT16_MAX - 1));
    if (!findIn(m.RecordList, [&](const AuthRecord& rr) { return rr.updateId == id; }) &&
        !findIn(m.QuestionList, [&](const Question& q) { return q.targetQueryId == id; })) {
      break;
    }
  }
  return id;
}

}  // namespace mdns
