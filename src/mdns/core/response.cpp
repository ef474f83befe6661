#include "mdns/core/response.h"

#include "mdns/core/answer_rules.h"
#include "mdns/core/cache_timing.h"
#include "mdns/core/cache_update.h"
#include "mdns/core/conflicts.h"
#include "mdns/core/message_dump.h"
#include "mdns/core/message_io.h"
#include "mdns/core/negative_answers.h"
#include "mdns/core/sleep_proxy.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/unicast/reply_matching.h"

namespace mdns {
namespace {

bool isFailure(ResponseCode code) {
  return code != ResponseCode::NoError && code != ResponseCode::NameError &&
         code != ResponseCode::NotAuthoritative;
}

bool isCnameLoop(const ResourceRecord& rr) {
  const std::optional<NameView> target = targetOf(rr);
  return rr.rrtype == DnsType::CNAME && target && DomainNamesEqual(*target, rr.name);
}

// A unicast answer is complete, so what it does not repeat is gone.
void expireAnswersTo(mDNS& m, const Question& q) {
  for (CacheRecord& cr : cachedFor(m, q)) {
    if (!SameNameRecordAnswersQuestion(cr.resrec, q)) continue;
    cr.timeReceived = m.timenow - seconds(cr.resrec.ttl) - 1;
    cr.unansweredQueries = kMostRefreshQueries;
  }
}

// False when a server has failed to answer.
bool acceptUnicastReply(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope) {
  const ResponseCode code = reply.header.responseCode();
  bool hasFailed = false;
  readQuestions(reply, envelope.InterfaceID, [&](const Question& asked, size_t) {
    Question* q = QuestionExpectingUnicastReply(m, envelope, reply.header.id, asked);
    if (!q) return;
    if (!isFailure(code)) return expireAnswersTo(m, *q);
    logInfo("mDNSCoreReceiveResponse: Server %p responded with code %d to query %##s (%s)",
            q->server, code, q->qname, q->qtype);
    PenalizeDNSServer(m, *q);
    hasFailed = true;
  });
  if (hasFailed) logInfo("Ignoring %s", recordCountsOf(reply.header));
  return !hasFailed;
}

class RecordReceiver {
 public:
  RecordReceiver(mDNS& m, uint16_t messageId, const Envelope& envelope, const LLQMatch& llq)
      : m_(m),
        messageId_(messageId),
        envelope_(envelope),
        isFromLink_(SourceIsLocalSubnet(m, envelope.InterfaceID, envelope.source)),
        llqAnswer_(llq.answer),
        server_(llq.question ? llq.question->server : nullptr),
        cache_(m, messageId != 0, llq.answer == LLQAnswer::Events) {}

  void receive(ResourceRecord& rr) {
    if (rr.isNegative() || rr.rrtype == DnsType::TSIG) return;
    if (rr.rrtype == DnsType::OPT) {
      if (envelope_.isMulticast() || isFromLink_) {
        dropRecordsOfAwakeOwners(m_, optionsOf(rr), rr.InterfaceID);
      }
      return;
    }
    if (isCnameLoop(rr)) {
      return logInfo("mDNSCoreReceiveResponse: CNAME loop domain name %##s", rr.name);
    }
    if (messageId_ != 0) rr.ttl = UnicastAnswerTTL(llqAnswer_, rr.ttl);

    const bool isWanted = isAcceptable(rr);
    if (messageId_ == 0 && rr.rrtype != DnsType::NSEC) {
      checkForConflicts(m_, rr, envelope_, isWanted, isFromLink_);
    }

    if (!isWanted) {
      // A server may add what the records that it has just given point to.
      if (!cache_.hasTakenRecordPointingTo(rr)) {
        return logInfo("mDNSCoreReceiveResponse ignoring %s", rr);
      }
      rr.server = server_;
    }
    if (m_.rrcache_size > 0) cache_.take();
  }

  void finish() { cache_.finish(); }

 private:
  // Also gives a record of unicast DNS its server.
  bool isAcceptable(ResourceRecord& rr) {
    if (envelope_.isMulticast()) return true;
    if (llqAnswer_ != LLQAnswer::None) {
      rr.server = server_;
      return true;
    }
    const Question* q = QuestionForUnicastReplyRecord(m_, envelope_, isFromLink_, messageId_, rr);
    if (isSet(rr.InterfaceID)) return q || envelope_.isStream();
    if (q) rr.server = server_ = q->server;
    return q;
  }

  mDNS& m_;
  const uint16_t messageId_;
  const Envelope& envelope_;
  const bool isFromLink_;
  const LLQAnswer llqAnswer_;
  DNSServer* server_;  // of the last record that was asked for
  CacheUpdate cache_;
};

}  // namespace

void mDNSCoreReceiveResponse(mDNS& m, const ReceivedMessage& response, const Envelope& envelope) {
  const LLQMatch llq = MatchLLQResponse(m, response, envelope);
  const bool isTruncated = response.header.isTruncated();
  if ((isTruncated && !isSet(envelope.InterfaceID)) || llq.answer == LLQAnswer::Consumed) return;

  const bool isWholeAnswer =
      !envelope.isMulticast() && llq.answer != LLQAnswer::Events && !isTruncated;
  if (isWholeAnswer && !acceptUnicastReply(m, response, envelope)) return;

  RecordReceiver receiver(m, response.header.id, envelope, llq);
  const auto receive = [&](ResourceRecord& rr) {
    receiver.receive(rr);
    return true;
  };
  for (const Section section : {Section::Answers, Section::Authorities, Section::Additionals}) {
    if (!readSection(m, response, section, envelope.InterfaceID, receive)) break;
  }
  receiver.finish();
  noteMissingAnswers(m, response, envelope, llq.answer);
}

}  // namespace mdns
