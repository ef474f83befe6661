#include "mdns/core/negative_answers.h"

#include <algorithm>

#include "mdns/core/answer_rules.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/delivery.h"
#include "mdns/core/message_io.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/unicast/reply_matching.h"

namespace mdns {
namespace {

constexpr uint32_t kNegativeTtl = 60;
constexpr uint32_t kLongestBackOffTtl = 3600;

// Whether "local." is a unicast zone is asked often, and the answer hardly ever changes.
constexpr uint32_t kLocalZoneNegativeTtl = 86400;

struct CachedAnswers {
  bool hasFreshOne = false;
  CacheRecord* expiredNegative = nullptr;
};

CachedAnswers lookUpAnswers(const mDNS& m, const Question& q) {
  CachedAnswers found;
  for (CacheRecord& cr : cachedFor(m, q)) {
    if (!SameNameRecordAnswersQuestion(cr.resrec, q)) continue;
    if (cr.expiry() > m.timenow) return {.hasFreshOne = true};
    if (cr.resrec.isNegative()) found.expiredNegative = &cr;
  }
  return found;
}

struct Denial {
  uint32_t ttl = kNegativeTtl;
  int parentNames = 0;  // that are known not to be a zone either
};

// RFC 2308.
Denial readDenial(mDNS& m, const ReceivedMessage& reply, InterfaceId id, const Question& asked) {
  const bool asksForZone = asked.qtype == DnsType::SOA;
  Denial denial;
  if (asksForZone && DomainNamesEqual(asked.qname, kLocalDomain)) {
    denial.ttl = kLocalZoneNegativeTtl;
  }

  readSection(m, reply, Section::Authorities, id, [&](const ResourceRecord& soa) {
    if (soa.rrtype != DnsType::SOA || lacksData(soa)) return false;
    const uint32_t minimum = zoneNumbersOf(soa).back();
    denial.ttl = std::max(denial.ttl, soa.name.isRoot() ? minimum : std::min(minimum, soa.ttl));
    if (asksForZone && endsIn(asked.qname, soa.name)) {
      denial.parentNames =
          std::max(CountDomainLabels(asked.qname) - CountDomainLabels(soa.name) - 1, 0);
    }
    return false;
  });
  return denial;
}

void cacheDenial(mDNS& m, const Question& asked, DNSServer* server, const Denial& denial) {
  for (int skipped = 0; skipped <= denial.parentNames; ++skipped) {
    MakeNegativeCacheRecord(m, m.rec, SkipDomainLabels(asked.qname, skipped), asked, denial.ttl,
                            InterfaceId::Any, server);
    MoveRecordIntoCache(m, {});
    m.rec.release();
  }
}

// A negative entry for a name of the local link would hide the multicast answers for it.
void denyLocalName(mDNS& m, Question& q, bool hasFreshAnswer) {
  if (hasFreshAnswer) {
    logInfo(
        "mDNSCoreReceiveResponse: Skipping check to see if we need to generate a negative cache "
        "entry for %##s (%s)",
        q.qname, q.qtype);
    return;
  }
  logInfo("mDNSCoreReceiveResponse: Generate negative response for %##s (%s)", q.qname, q.qtype);
  m.CurrentQuestion = &q;
  GenerateNegativeResponse(m);
  m.CurrentQuestion = nullptr;
}

}  // namespace

void MakeNegativeCacheRecord(mDNS& m, CacheRecord& cr, NameView name, const Question& asked,
                             uint32_t ttl, InterfaceId id, DNSServer* server) {
  if (&cr == &m.rec && cr.resrec.RecordType != RecordKindUnregistered) {
    logError("MakeNegativeCacheRecord: m->rec appears to be already in use for %s", cr.resrec);
  }
  cr.resrec = {.RecordType = RecordKindNegative,
               .rrtype = asked.qtype,
               .rrclass = asked.qclass,
               .ttl = ttl,
               .nameHash = DomainNameHash(name),
               .InterfaceID = id,
               .name = name,
               .server = server};
  static_cast<CacheState&>(cr) = {
      .timeReceived = m.timenow, .nextRequiredQuery = m.timenow, .lastUsed = m.timenow};
}

void GenerateNegativeResponse(mDNS& m) {
  Question* q = m.CurrentQuestion;
  if (!q) return logError("GenerateNegativeResponse: ERROR!! CurrentQuestion not set");

  // The callback may free the question, and its name with it.
  m.rec.buffer.name = q->qname;
  MakeNegativeCacheRecord(m, m.rec, m.rec.buffer.name, *q, kNegativeTtl, InterfaceId::Any, nullptr);
  AnswerCurrentQuestionWithResourceRecord(m, m.rec, AnswerEvent::AddUncached);
  if (m.CurrentQuestion == q) q->ThisQInterval = kDormant;
  m.rec.release();
}

void noteMissingAnswers(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope,
                        LLQAnswer llqAnswer) {
  const InterfaceId id = envelope.InterfaceID;
  readQuestions(reply, id, [&](const Question& asked, size_t) {
    Question* ours = QuestionExpectingUnicastReply(m, envelope, reply.header.id, asked);
    if (!ours) return;
    const CachedAnswers cached = lookUpAnswers(m, *ours);
    if (!isSet(id) && asked.qtype != DnsType::SOA && IsLocalDomainName(asked.qname)) {
      return denyLocalName(m, *ours, cached.hasFreshOne);
    }
    if (cached.hasFreshOne) return;

    Denial denial = readDenial(m, reply, id, asked);
    CacheRecord* old = cached.expiredNegative;
    if (old) denial.ttl = std::min(std::max(denial.ttl, 2 * old->resrec.ttl), kLongestBackOffTtl);
    denial.ttl = UnicastAnswerTTL(llqAnswer, denial.ttl);
    if (old) return RenewCacheRecord(m, *old, denial.ttl);
    cacheDenial(m, asked, ours->server, denial);
  });
}

}  // namespace mdns
