#include "mdns/core/query.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "mdns/core/answer_rules.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/conflicts.h"
#include "mdns/core/message_dump.h"
#include "mdns/core/message_io.h"
#include "mdns/core/response_list.h"
#include "mdns/core/sleep_proxy.h"
#include "mdns/core/walk.h"
#include "mdns/random.h"

namespace mdns {
namespace {

// Delays are reckoned at fifty times their length, so that their sum is rounded only once.
constexpr Ticks kDelayScale = 50;
constexpr Ticks kSharedAnswerDelay = seconds(1);
constexpr Ticks kTruncatedQueryDelay = seconds(20);
constexpr Ticks kDelayJitter = seconds(5);

Ticks unscaled(Ticks delay) { return (delay + kDelayScale - 1) / kDelayScale; }

bool isSuppressedBy(const AuthRecord& ours, const ResourceRecord& known) {
  return known.ttl >= ours.resrec.ttl / 2 && areIdentical(known, ours.resrec);
}

template <size_t Size>
void addRequester(std::array<uint8_t, Size>& requester, const std::array<uint8_t, Size>& source) {
  if (isAllZero(requester)) requester = source;
  if (requester != source) requester.fill(0xFF);
}

class QueryProcessor {
 public:
  QueryProcessor(mDNS& m, const ReceivedMessage& query, const Envelope& envelope)
      : m_(m),
        query_(query),
        source_(envelope.source),
        id_(envelope.InterfaceID),
        isLegacy_(envelope.sourcePort != kMulticastDnsPort),
        isMulticast_(envelope.isMulticast()),
        isFromLink_(SourceIsLocalSubnet(m, id_, source_)) {}

  bool run(DNSMessage& response) {
    if (isMulticast_ || isFromLink_) {
      dropRecordsOfAwakeOwners(m_, readOptions(m_, query_, kOptionHeaderSize + kShortOwnerLength),
                               id_);
    }
    if (!readQuestions(query_, id_, [&](Question& q, size_t end) { answer(q, end); })) return false;

    for (AuthRecord& rr : each(m_.RecordList)) {
      if (rr.answerTo != AnswerTo::Nobody) LinkIntoResponseList(responses_, rr, nullptr);
    }
    AppendAdditionalRecords(m_, responses_, id_);
    if (!applyKnownAnswers()) return false;

    for (AuthRecord* rr : responses_) plan(*rr);
    delaySending();
    const auto isLegacy = [](const AuthRecord* rr) { return rr->answerTo == AnswerTo::Legacy; };
    return std::ranges::any_of(responses_, isLegacy) &&
           GenerateUnicastResponse(query_, id_, isLegacy_, response, responses_);
  }

  void finish() {
    for (AuthRecord& rr : each(m_.RecordList)) leaveResponseList(rr);
    for (AuthRecord* rr : responses_) leaveResponseList(*rr);
    for (CacheRecord* cr : expectedAnswers_) {
      if (std::exchange(cr->isExpectedAnswer, false)) countUnansweredQuery(*cr);
    }
    for (Question* q : sameQuestions_) {
      NoteDuplicateQuery(q->duplicateQueries, m_.timenow, id_, source_.type);
    }
  }

 private:
  void answer(Question& q, size_t questionEnd) {
    const bool needsMulticast = isMulticast_ && !isLegacy_ && !(q.qclass & kUnicastResponseBit);
    q.qclass &= ~kUnicastResponseBit;

    bool isAnswered = false;
    AuthRecord* nameHolder = nullptr;
    walkRecords(m_, m_.RecordList, "ProcessQuery", [&](AuthRecord& rr) {
      const bool mayAsk = isMulticast_ || isFromLink_ || rr.allowRemoteQuery;
      if (!mayAsk || !AnyTypeRecordAnswersQuestion(rr.resrec, q)) return;
      if (!typeAnswers(rr.resrec, q.qtype)) {
        if (!nameHolder && rr.isValidAnswer() && (rr.kind() & kActiveUniqueKinds)) nameHolder = &rr;
      } else if (rr.kind() == RecordKindUnique) {
        ResolveSimultaneousProbe(m_, query_, q, rr);
      } else if (rr.isValidAnswer()) {
        isAnswered = true;
        mark(rr, needsMulticast, questionEnd);
      }
    });

    if (!isAnswered && nameHolder) {
      nameHolder->negativeAnswerOn = id_;
      m_.NextResponseTime = m_.timenow;
    } else if (!isAnswered) {
      delay_ = kSharedAnswerDelay;
    }
    if (needsMulticast && !query_.header.isTruncated()) expectAnswersTo(q);
  }

  void mark(AuthRecord& rr, bool needsMulticast, size_t questionEnd) const {
    // A unicast reply might not find its way to a querier of another subnet.
    if (needsMulticast || (!isFromLink_ && isMulticast_ && !isLegacy_)) {
      const bool wasJustSent =
          m_.timenow - rr.lastMulticastTime < TicksPerSecond &&
          (rr.lastMulticastOn == InterfaceId::All || rr.lastMulticastOn == id_);
      if (!wasJustSent) rr.answerTo = AnswerTo::Multicast;
    } else if (rr.answerTo == AnswerTo::Nobody) {
      rr.answerTo = isLegacy_ ? AnswerTo::Legacy : AnswerTo::Unicast;
      rr.legacyQuestionEnd = questionEnd;
    }
  }

  // The answers will be multicast, so this query does the work of our own.
  void expectAnswersTo(const Question& asked) {
    for (CacheRecord& cr : cachedFor(m_, asked)) {
      if (cr.isExpectedAnswer || cr.isLarge() || !SameNameRecordAnswersQuestion(cr.resrec, asked)) {
        continue;
      }
      cr.isExpectedAnswer = true;
      expectedAnswers_.push_back(&cr);
    }
    for (Question& q : each(m_.QuestionList)) {
      // One that was sent only just now may be what we are hearing.
      if (!q.Target.isSet() && q.isActive() &&
          m_.timenow - q.lastTransmitTime > TicksPerSecond / 4 && covers(q.InterfaceID, id_) &&
          q.asksTheSameAs(asked) && std::ranges::count(sameQuestions_, &q) == 0) {
        sameQuestions_.push_back(&q);
      }
    }
  }

  bool applyKnownAnswers() {
    if (query_.header.answers == 0) return true;
    const bool isRead = readSection(m_, query_, Section::Answers, id_, [&](const auto& known) {
      if (!known.isNegative()) applyKnownAnswer(known);
      return true;
    });
    for (AuthRecord* rr : responses_) {
      if (rr->additionalTo && !isToBeSent(*rr->additionalTo)) unmark(*rr);
    }
    return isRead;
  }

  void applyKnownAnswer(const ResourceRecord& known) {
    for (AuthRecord* rr : responses_) {
      if (isSuppressedBy(*rr, known)) unmark(*rr);
    }
    for (AuthRecord& rr : each(m_.RecordList)) {
      if (rr.answerOn == id_ && isSuppressedBy(rr, known)) dropRequester(rr);
    }
    for (CacheRecord& cr : cachedUnder(m_, known.nameHash, known.name)) {
      if (cr.resrec.InterfaceID == id_ && sameContent(known, cr.resrec)) {
        cr.isExpectedAnswer = false;
      }
    }
    // The querier will not be sent what it knows, so if we lack that we must still ask ourselves.
    if (!FindIdenticalCacheRecord(m_, known)) {
      std::erase_if(sameQuestions_,
                    [&](const Question* q) { return ResourceRecordAnswersQuestion(known, *q); });
    }
  }

  // For an answer planned for an earlier part of a truncated query.
  void dropRequester(AuthRecord& rr) const {
    if (mDNSAddressesEqual(source_, rr.requesterV4)) rr.requesterV4 = {};
    if (mDNSAddressesEqual(source_, rr.requesterV6)) rr.requesterV6 = {};
    if (!isAllZero(rr.requesterV4) || !isAllZero(rr.requesterV6)) return;
    rr.answerOn = InterfaceId::Any;
    rr.answerByUnicast = false;
  }

  void plan(AuthRecord& rr) {
    if (rr.answerTo == AnswerTo::Nobody) {
      if (rr.additionalTo && rr.additionalTo->answerTo == AnswerTo::Multicast) {
        rr.additionalOn = id_;
      }
      return;
    }
    const bool isDueForMulticast = m_.timenow - rr.lastMulticastTime >= seconds(rr.resrec.ttl) / 4;
    if (isDueForMulticast && rr.answerTo == AnswerTo::Unicast) rr.answerTo = AnswerTo::Multicast;
    if (isDueForMulticast || rr.answerTo != AnswerTo::Legacy) scheduleAnswer(rr);

    if (query_.header.isTruncated()) {
      delay_ = kTruncatedQueryDelay;
    } else if (rr.kind() == RecordKindShared) {
      delay_ = kSharedAnswerDelay;
    }
  }

  void scheduleAnswer(AuthRecord& rr) const {
    m_.NextResponseTime = m_.timenow;
    if (!covers(rr.answerOn, id_)) {
      rr.answerOn = InterfaceId::All;
      return;
    }
    rr.answerOn = id_;
    if (rr.answerTo == AnswerTo::Unicast) rr.answerByUnicast = true;
    if (source_.isV4()) addRequester(rr.requesterV4, source_.v4());
    if (source_.isV6()) addRequester(rr.requesterV6, source_.bytes);
  }

  void delaySending() const {
    const bool waitsLongEnough =
        m_.SuppressSending.isSet() && m_.SuppressSending - m_.timenow >= unscaled(delay_);
    if (delay_ == 0 || waitsLongEnough) return;
    const Ticks delay = unscaled(delay_ + Ticks(mDNSRandomUpTo(kDelayJitter)));
    m_.SuppressSending = (m_.timenow + delay).nonZero();
  }

  // A record that nobody gives any more when it is asked for is gone (RFC 6762, section 10.5).
  void countUnansweredQuery(CacheRecord& cr) const {
    if (cr.unansweredQueries == 0 || m_.timenow - cr.lastUnansweredTime >= TicksPerSecond) {
      ++cr.unansweredQueries;
      cr.lastUnansweredTime = m_.timenow;
      ScheduleRecordRefresh(m_, cr);
    }
    if (cr.unansweredQueries >= kMostRefreshQueries) {
      ReconfirmCacheRecord(m_, cr, kShortestReconfirmation);
    }
  }

  mDNS& m_;
  const ReceivedMessage& query_;
  const IpAddress source_;
  const InterfaceId id_;
  const bool isLegacy_;
  const bool isMulticast_;
  const bool isFromLink_;

  ResponseList responses_;
  std::vector<CacheRecord*> expectedAnswers_;  // those that still have their mark count
  std::vector<Question*> sameQuestions_;       // of our own
  Ticks delay_ = 0;
};

}  // namespace

void HandleQueryMessage(mDNS& m, const ReceivedMessage& query, const Envelope& envelope) {
  if (envelope.isStream()) return;
  if (envelope.isMulticast() && !isSet(envelope.InterfaceID)) {
    return logError("Ignoring Query %s (Multicast, but no InterfaceID)",
                    summaryOf(query, envelope));
  }
  if (!ProcessQuery(m, query, envelope, m.OutMessage)) return;
  // A lost reply is asked for again by the querier.
  static_cast<void>(mDNSSendDNSMessage(
      m, m.OutMessage, {envelope.source, envelope.sourcePort, envelope.InterfaceID}));
}

bool ProcessQuery(mDNS& m, const ReceivedMessage& query, const Envelope& envelope,
                  DNSMessage& response) {
  QueryProcessor processor(m, query, envelope);
  const bool hasReply = processor.run(response);
  processor.finish();
  return hasReply;
}

size_t NoteDuplicateQuery(DuplicateQueries& table, Time time, InterfaceId id, AddressType type) {
  auto entry = std::ranges::find_if(
      table, [&](const DuplicateQuery& old) { return old.InterfaceID == id && old.type == type; });
  if (entry == table.end()) {
    entry = std::ranges::find(table, InterfaceId::Any, &DuplicateQuery::InterfaceID);
  }
  if (entry == table.end()) entry = std::ranges::min_element(table, {}, &DuplicateQuery::time);
  *entry = {time, id, type};
  return size_t(entry - table.begin());
}

}  // namespace mdns
