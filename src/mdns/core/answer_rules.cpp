/*
 * Decides whether a record answers a question: first whether it comes from where the question
 * asks, then whether its type, class and name fit. The variants differ in what they leave out: one
 * the name, one the type, and the one for unicast replies the server. The predicates keep no
 * state, so they can be called in any order.
 */
#include "mdns/core/answer_rules.h"

#include "mdns/log.h"

namespace mdns {
namespace {

bool classAnswers(const ResourceRecord& rr, const Question& q) {
  // The wildcard works one way: a record of class kClassAny does not fit a question of a narrower
  // class.
  return rr.rrclass == q.qclass || q.qclass == kClassAny;
}

bool contentAnswers(const ResourceRecord& rr, const Question& q) {
  return typeAnswers(rr, q.qtype) && classAnswers(rr, q) && hasName(rr, q.nameHash, q.qname);
}

// A registered record for any interface has no server, and neither has a received question.
bool sourceAnswers(const ResourceRecord& rr, const Question& q, const char* complaint) {
  if (staysOnHost(rr.InterfaceID)) {
    logError(complaint, rr.InterfaceID, q.InterfaceID);
    return false;
  }
  // Without an interface the server tells sources apart, so a record from one server does not
  // answer a question put to another.
  if (!isSet(rr.InterfaceID)) return rr.server == q.server;
  return !q.isUnicast() &&
         (covers(q.InterfaceID, rr.InterfaceID) || q.InterfaceID == InterfaceId::LocalOnly);
}

}  // namespace

bool typeAnswers(const ResourceRecord& rr, DnsType qtype) {
  return rr.rrtype == DnsType::CNAME || rr.rrtype == qtype || qtype == DnsType::Any ||
         deniesType(rr, qtype);
}

bool SameNameRecordAnswersQuestion(const ResourceRecord& rr, const Question& q) {
  // The name goes unchecked, so the record must come from the group of the question's name, as in
  // a walk over cachedFor.
  return sourceAnswers(rr, q,
                       "SameNameRecordAnswersQuestion: ERROR!! called with LocalOnly "
                       "ResourceRecord %p, Question %p") &&
         typeAnswers(rr, q.qtype) && classAnswers(rr, q);
}

bool ResourceRecordAnswersQuestion(const ResourceRecord& rr, const Question& q) {
  return sourceAnswers(rr, q,
                       "ResourceRecordAnswersQuestion: ERROR!! called with LocalOnly/P2P "
                       "ResourceRecord %p, Question %p") &&
         contentAnswers(rr, q);
}

bool AnyTypeRecordAnswersQuestion(const ResourceRecord& rr, const Question& q) {
  return sourceAnswers(rr, q,
                       "AnyTypeRecordAnswersQuestion: ERROR!! called with LocalOnly "
                       "ResourceRecord %p, Question %p") &&
         classAnswers(rr, q) && hasName(rr, q.nameHash, q.qname);
}

bool LocalOnlyRecordAnswersQuestion(const AuthRecord& local, const Question& q) {
  const ResourceRecord& rr = local.resrec;
  if (!local.isLocalOnly()) {
    logError("LocalOnlyRecordAnswersQuestion: ERROR!! called with regular AuthRecordAny %##s",
             rr.name);
    return false;
  }
  if (isSet(rr.InterfaceID)) {
    const bool asksEverywhere =
        q.InterfaceID == InterfaceId::LocalOnly || q.InterfaceID == InterfaceId::Unicast;
    if (!asksEverywhere && !covers(q.InterfaceID, rr.InterfaceID)) return false;
    // A question for Unicast gets past the interface test above, so peer-to-peer records are
    // turned away here.
    if (local.scope == AuthRecordPeerToPeer && q.isUnicast()) return false;
  }
  return contentAnswers(rr, q);
}

bool UnicastResponseAnswersQuestion(const ResourceRecord& rr, const Question& q) {
  // A record without an interface goes straight to the content test, with no comparison of
  // servers.
  if (isSet(rr.InterfaceID) && (q.isUnicast() || !covers(q.InterfaceID, rr.InterfaceID))) {
    return false;
  }
  return contentAnswers(rr, q);
}

}  // namespace mdns
