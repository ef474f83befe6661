/*
 * Sorts unicast replies by their header: update replies go to the records whose update they
 * answer, replies to the relay test set the state of the servers, and truncated answers are asked
 * for again over TCP. The message ID finds the record or question, and the envelope then decides
 * whether the match counts. The test state ties servers to questions, since a server that passes
 * has the questions that waited for it made due at once.
 */
#include "mdns/unicast/replies.h"

#include <algorithm>

#include "mdns/core/message_io.h"
#include "mdns/core/walk.h"
#include "mdns/random.h"
#include "mdns/unicast/reply_matching.h"
#include "mdns/unicast/tcp.h"
#include "mdns/unicast/update_replies.h"
#include "mdns/unicast/zone_lookup.h"

namespace mdns {
namespace {

// A defective relay takes this for a reverse lookup of its own, and answers it.
constexpr DomainName kRelayTestName =
    nameFromLabels({"1", "0", "0", "127", "dnsbugtest", "1", "0", "0", "127", "in-addr", "arpa"});

constexpr Ticks kReplyWindow = seconds(60);

bool isRelayTest(const ReceivedMessage& reply) {
  const std::optional<Question> asked = readFirstQuestion(reply);
  return reply.header.questions == 1 && asked && asked->qtype == DnsType::PTR &&
         asked->qclass == kClassInternet && DomainNamesEqual(asked->qname, kRelayTestName);
}

// The last query time plus the interval comes to exactly now, so each question is due at once,
// with its count of unanswered queries back at zero. Exempt questions did not have to wait and
// keep their timing.
void releaseWaitingQuestions(mDNS& m, const DNSServer& server) {
  for (Question& q : each(m.QuestionList)) {
    if (q.server != &server || ExemptFromServerTest(q)) continue;
    q.ThisQInterval = TicksPerSecond;
    q.unansweredQueries = 0;
    q.lastQueryTime = m.timenow - TicksPerSecond;
    m.NextScheduledQuery = m.timenow;
  }
}

void noteTestResult(mDNS& m, DNSServer& server, ServerTest result, uint16_t messageId,
                    const Envelope& envelope) {
  const bool isSender =
      mDNSAddressesEqual(server.address, envelope.source) && server.port == envelope.sourcePort;

  // Some relays answer from another address than the one that was asked.
  const bool isAwaited = server.testState == ServerTest::Untested && server.testId == messageId;
  // An untested server takes the result by message ID alone. After that, only a reply from its own
  // address and port can change its state. A repeated result stops here, so that it neither logs
  // again nor resets the timing of the questions.
  if (!isAwaited && !(isSender && server.testState != result)) return;
  server.testState = result;

  const std::string who =
      formatText("%#a:%d (%#a:%d) %d",
                 {envelope.source, envelope.sourcePort, server.address, server.port, messageId});
  const char* note =
      isSender ? "" : " NOTE: Reply did not come from address to which query was sent";
  if (result == ServerTest::Failed) {
    return logError(
        "NOTE: Wide-Area Service Discovery disabled to avoid crashing defective DNS relay %s%s",
        who, note);
  }
  logInfo("DNS Server %s passed%s", who, note);
  releaseWaitingQuestions(m, server);
}

void askAgainOverTcp(mDNS& m, uint16_t messageId, const Envelope& envelope) {
  for (Question& q : each(m.QuestionList)) {
    if (q.targetQueryId != messageId || m.timenow - q.lastQueryTime >= kReplyWindow) continue;
    // A reply that is truncated although it came over TCP leaves no further transport to try.
    if (envelope.isStream()) {
      logError("uDNS_ReceiveMsg: TCP DNS response had TC bit set: ignoring");
    } else if (isAskedAt(q, envelope.source)) {
      // The old connection is dropped first, since the new one takes its place in the question.
      dropConnection(q.tcp);
      q.tcp = MakeTCPConn(m, nullptr, {envelope.source, envelope.sourcePort}, &q, nullptr);
    }
  }
}

void receiveUpdateReply(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope) {
  const uint32_t lease = readUpdateLease(m, reply);
  const Time expiry = m.timenow + seconds(lease);

  // One number for all records, so that their refreshes can share a message again.
  const auto jitter = Ticks(mDNSRandomUpTo(uint32_t(seconds(lease)) / 10));

  walkRecords(m, m.RecordList, "uDNS_ReceiveMsg", [&](AuthRecord& rr) {
    // Over a datagram, a record without zone data has no server to compare with, so the reply is
    // not taken for it.
    const bool isFromItsServer =
        envelope.isStream() || (rr.nta && mDNSAddressesEqual(rr.nta->address, envelope.source));
    if (rr.updateId != reply.header.id || !rr.isUnicast() || !isFromItsServer) return;

    const Status status = UpdateResultStatus(m, rr.resrec.name, reply);
    // While a record is updating, its expiry can only move earlier; in another state it takes the
    // new lease as it is. With 3600 seconds left, a lease of 7200 leaves an updating record at
    // 3600. A lease of zero changes nothing.
    if (status == StatusOk && rr.useLease && lease != 0 &&
        (rr.leaseExpiry >= expiry || rr.state != regState_Updating)) {
      rr.leaseExpiry = expiry;
      rr.refreshCount = 0;
    }
    hndlRecordUpdateReply(m, rr, status, jitter);
  });
}

}  // namespace

void uDNS_ReceiveMsg(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope) {
  const MessageHeader& header = reply.header;
  if (header.kind() == MessageKind::UpdateResponse) return receiveUpdateReply(m, reply, envelope);
  // The relay test is settled before the check for truncation, so a reply to it never opens a TCP
  // connection.
  if (header.kind() != MessageKind::Response || HandleRelayTestResponse(m, reply, envelope)) return;
  if (header.isTruncated()) askAgainOverTcp(m, header.id, envelope);
}

bool HandleRelayTestResponse(mDNS& m, const ReceivedMessage& reply, const Envelope& envelope) {
  if (!isRelayTest(reply)) return false;
  const MessageHeader& header = reply.header;
  // Only an answer without an error shows the defect. An error code or an empty answer section
  // counts as passed.
  const bool hasAnswered = header.responseCode() == ResponseCode::NoError && header.answers > 0;
  for (DNSServer& server : m.ServerList) {
    noteTestResult(m, server, hasAnswered ? ServerTest::Failed : ServerTest::Passed, header.id,
                   envelope);
  }
  return true;
}

bool ExemptFromServerTest(const Question& q) {
  if (q.credentials || q.qtype != DnsType::PTR) return true;
  NameView name = q.qname;
  // Four labels of one to three digits must stand directly before the reverse domain. The relay
  // test name starts with four such labels too, but goes on with "dnsbugtest", so it is not
  // exempt. The size of the numbers is not checked, and a name that ends early stops at its empty
  // label.
  for (size_t i = 0; i < sizeof(IPv4Address); ++i, name = name.rest()) {
    const std::string_view label = name.label();
    if (label.empty() || label.size() > 3 || !std::ranges::all_of(label, isDigit)) return false;
  }
  return DomainNamesEqual(name, kReverseDomainIPv4);
}

}  // namespace mdns
