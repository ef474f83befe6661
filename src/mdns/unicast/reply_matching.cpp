/*
 * Finds the question that a unicast reply belongs to, either by the question repeated in the reply
 * or by one of its records. Both ways start from the message ID and then check by hasComeBack that
 * the reply arrived where the question was sent from. Multicast questions have no such ID to go
 * by, so they depend on a short time window and on the source being on the link.
 */
#include "mdns/unicast/reply_matching.h"

#include <algorithm>

#include "mdns/core/answer_rules.h"
#include "mdns/core/state.h"
#include "mdns/log.h"

namespace mdns {
namespace {

constexpr uint32_t kUnicastReplyWindow = seconds(2);

// A stream is tied to its peer, so its local port is enough. A datagram must reach the question's
// own socket and come from a known server as well.
bool hasComeBack(const mDNS& m, const Question& q, const Envelope& envelope) {
  if (envelope.isStream()) return q.tcpSourcePort == envelope.destinationPort;
  return (q.localSocket ? q.localSocket->port : 0) == envelope.destinationPort &&
         isKnownServer(m, q, envelope.source);
}

bool awaitsUnicastReply(const mDNS& m, const Question& q) {
  // The unsigned difference also shuts out a request time that lies ahead of now, as -1 becomes a
  // very large number.
  return q.unicastReplyRequested.isSet() &&
         uint32_t(m.timenow - q.unicastReplyRequested) < kUnicastReplyWindow;
}

}  // namespace

bool isAskedAt(const Question& q, const IpAddress& address) {
  // The server may be null, when the question has none.
  return mDNSAddressesEqual(address, q.Target) || mDNSAddressesEqual(address, q.llqServer) ||
         (q.server && mDNSAddressesEqual(address, q.server->address));
}

bool isKnownServer(const mDNS& m, const Question& q, const IpAddress& source) {
  return isAskedAt(q, source) || std::ranges::any_of(m.ServerList, [&](const DNSServer& server) {
           return mDNSAddressesEqual(server.address, source);
         });
}

Question* QuestionExpectingUnicastReply(const mDNS& m, const Envelope& envelope, uint16_t messageId,
                                        const Question& asked) {
  return findIn(m.QuestionList, [&](const Question& q) {
    return (envelope.isStream() || q.localSocket) && q.targetQueryId == messageId &&
           q.asksTheSameAs(asked) && hasComeBack(m, q, envelope);
  });
}

Question* QuestionForUnicastReplyRecord(const mDNS& m, const Envelope& envelope, bool isFromLink,
                                        uint16_t messageId, const ResourceRecord& rr) {
  // The first match decides. If its source is then refused, no later question with the same ID is
  // tried. Duplicates are passed over in favour of the question that they refer to.
  Question* q = findIn(m.QuestionList, [&](const Question& candidate) {
    const bool isExpected = candidate.isUnicast() ? candidate.targetQueryId == messageId
                                                  : isFromLink && awaitsUnicastReply(m, candidate);
    return isExpected && !candidate.duplicateOf && UnicastResponseAnswersQuestion(rr, candidate);
  });
  // A multicast question returns here without a port check, since isFromLink was already required
  // of it.
  if (!q || !q->isUnicast() || hasComeBack(m, *q, envelope)) return q;
  logInfo("WARNING: Ignoring suspect uDNS response for %##s (%s) [q->Target %#a:%d] from %#a:%d %s",
          q->qname, q->qtype, q->Target, q->targetPort, envelope.source, envelope.sourcePort, rr);
  return nullptr;
}

}  // namespace mdns
