/*
 * Runs long-lived queries, in which a server sends changes to a question's answers instead of
 * being polled. A public question goes from the request through the server's challenge to
 * LLQ_Established, while a private one connects over TLS and skips the challenge. An established
 * query is refreshed about halfway through its lease, and most failures fall back to polling, from
 * which a later handshake can start. Requests are built in the shared m.OutMessage, so each must
 * be sent before another is built. Handshakes depend on the port mapping in m.LLQNAT, through
 * which events arrive.
 */
#include "mdns/unicast/long_lived_query.h"

#include <utility>

#include "mdns/core/cache_timing.h"
#include "mdns/core/lock.h"
#include "mdns/core/message_io.h"
#include "mdns/core/questions.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/random.h"
#include "mdns/unicast/reply_matching.h"
#include "mdns/unicast/tcp.h"
#include "mdns/unicast/tsig.h"
#include "mdns/unicast/zone_lookup.h"
#include "mdns/wire/message_writer.h"

namespace mdns {
namespace {

// Counts the sends of one step. The count starts again when a server is found, a challenge
// arrives, or a setup or refresh succeeds.
constexpr uint16_t kMostTries = 3;
constexpr Ticks kResendInterval = seconds(2);
constexpr Ticks kFirstPollInterval = seconds(3);
constexpr Ticks kReconnectInterval = seconds(5);

bool isPrivate(const Question& q) { return isPrivate(q.credentials); }

// Without a mapped port the server's events could not reach this host, so the query would look
// alive and stay silent.
bool canReceiveEvents(const mDNS& m) {
  return m.LLQNAT.ExternalPort != 0 && m.LLQNAT.result == StatusOk;
}

void waitForNextPoll(mDNS& m, Question& q) {
  // The random addition of up to a tenth keeps many questions, or many hosts, from polling in
  // step.
  queryAfter(m, q, kLLQPollInterval + Ticks(mDNSRandomUpTo(kLLQPollInterval / 10)));
}

bool buildRequest(mDNS& m, const Question& q, const LLQOption& option) {
  // Replies are recognised by this id in receiveFor. Whatever m.OutMessage held before is lost.
  InitDNSMessageHeader(m.OutMessage, q.targetQueryId, kFlagRecursionDesired);
  return putLLQ(m.OutMessage, q, option);
}

Status sendToServer(mDNS& m, const Question& q) {
  return mDNSSendDNSMessage(m, m.OutMessage,
                            {.destination = q.llqServer,
                             .port = q.llqServerPort,
                             .source = q.localSocket,
                             .connection = q.tcp ? q.tcp->sock : nullptr});
}

void lookUpServer(mDNS& m, Question& q) {
  // The question is put off first, so that it does not fall due while the lookup runs, yet is
  // tried again if no answer comes.
  waitForNextPoll(m, q);
  q.llqServer = {};
  dropZoneLookup(m, q.nta);
  q.nta = StartGetZoneData(m, q.qname, ZoneService::LongLivedQueries, LLQGotZoneData, &q);
}

void connectOverTls(mDNS& m, Question& q, const DNSMessage* request) {
  // The caller must have checked q.nta, whose host name the TLS connection needs.
  q.tcp = MakeTCPConn(m, request, {q.llqServer, q.llqServerPort, q.nta->host}, &q, nullptr);
}

void startPrivateHandshake(mDNS& m, Question& q) {
  if (q.tcp) {
    logInfo("startLLQHandshake: Disposing existing TCP connection for %##s (%s)", q.qname, q.qtype);
    dropConnection(q.tcp);
  }
  if (!q.nta) {
    logInfo("startLLQHandshake: nta is NULL for %##s (%s)", q.qname, q.qtype);
    return lookUpServer(m, q);
  }
  if (NameView(q.nta->host).isRoot()) {
    logError(
        "startLLQHandshake: ERROR!!: nta non NULL for %##s (%s) but HostName %d NULL, LongLived %d",
        q.qname, q.qtype, 0, q.longLived);
  }
  connectOverTls(m, q, nullptr);

  // A connection proves our address, so there is no challenge.
  if (q.tcp) {
    q.llqState = LLQ_SecondaryRequest;
    q.requestedLease = kLLQLease;
  }
  // With a connection up, the question's timer rests. Without one, the handshake is tried again in
  // five seconds.
  queryAfter(m, q, q.tcp ? kDormant : kReconnectInterval);
}

void startPublicHandshake(mDNS& m, Question& q) {
  // Values 0, 1 and 2 send a request and 3 gives up. With two seconds after each request, polling
  // starts about six seconds after the first.
  if (q.tries++ >= kMostTries) {
    logError("startLLQHandshake: %d failed attempts for LLQ %##s Polling.", kMostTries, q.qname);
    return StartLLQPolling(m, q);
  }
  if (!buildRequest(m, q, {.operation = LLQOperation::Setup, .lease = kLLQLease})) {
    logError("ERROR: startLLQHandshake - putLLQ");
    return StartLLQPolling(m, q);
  }
  // A lost request is sent again when the question falls due.
  static_cast<void>(mDNSSendDNSMessage(
      m, m.OutMessage,
      {.destination = q.llqServer, .port = q.llqServerPort, .source = q.localSocket}));
  q.llqState = LLQ_InitialRequest;
  q.requestedLease = kLLQLease;
  queryAfter(m, q, kResendInterval);
}

// The server answers the first request with an id and the lease it is willing to grant, and wants
// both back as proof that the request came from this address. The tries start from 0 because the
// response is counted separately from the request.
void receiveChallenge(mDNS& m, Question& q, const LLQOption& challenge) {
  if (challenge.error != 0) {
    logError("recvSetupResponse - received llq->err %d from server", challenge.error);
    return StartLLQPolling(m, q);
  }
  q.requestedLease = challenge.lease;
  q.leaseExpiry = m.timenow + seconds(challenge.lease);
  q.llqState = LLQ_SecondaryRequest;
  q.llqId = challenge.id;
  q.tries = 0;
  sendChallengeResponse(m, q, &challenge);
}

void receiveConfirmation(mDNS& m, Question& q, const LLQOption& option) {
  // A private query had no challenge to bring its id, so the first reply sets it and the
  // comparison below holds. For a public one the id must still be that of the challenge.
  if (isPrivate(q)) {
    logInfo("Private LLQ_SecondaryRequest; copying id %08X%08X", option.id >> 32, option.id);
    q.llqId = option.id;
  }
  if (option.error != 0) {
    logError("ERROR: recvSetupResponse %##s (%s) code %d from server", q.qname, q.qtype,
             option.error);
    return StartLLQPolling(m, q);
  }
  if (option.id != q.llqId) return logError("recvSetupResponse - ID changed.  discarding");
  q.llqState = LLQ_Established;
  q.tries = 0;
  ScheduleLLQRefresh(m, q, option);
}

void receivePollAnswer(mDNS& m, Question& q) {
  // An address of all ones says that the zone has no server for long-lived queries.
  if (!q.llqServer.isAllOnes() && canReceiveEvents(m)) q.llqState = LLQ_InitialRequest;
  // With the port forgotten, the next handshake starts with a new zone lookup, so a server that
  // has moved or newly appeared is found.
  q.llqServerPort = 0;
  waitForNextPoll(m, q);
}

// The event goes back with its own message id and to the address it came from, so that the server
// can match the acknowledgement to what it sent.
void acknowledge(mDNS& m, const Question& q, const LLQOption& event, uint16_t messageId,
                 const Envelope& envelope) {
  InitDNSMessageHeader(m.OutMessage, messageId, kFlagResponse | kFlagAuthoritative);
  if (!putLLQ(m.OutMessage, q, event)) return;
  // The server sends the event again until it hears of it.
  static_cast<void>(mDNSSendDNSMessage(
      m, m.OutMessage,
      {.destination = envelope.source, .port = envelope.sourcePort, .source = q.localSocket}));
}

void receiveRefreshReply(mDNS& m, Question& q, const LLQOption& option) {
  if (option.error != 0) {
    // The tries are kept, so that repeated refusals lead sendLLQRefresh to give up.
    return logError("recvRefreshReply: received error %d from server", option.error);
  }

  // A sleep may be waiting for this cancellation.
  if (option.lease == 0 && m.SleepDeadline.isSet()) m.NextProxyRetryTime = m.timenow;
  // The cached answers must last as long as the new lease, since the server sends changes and does
  // not repeat what stays the same.
  ExtendCachedAnswers(m, q, option.lease);
  ScheduleLLQRefresh(m, q, option);
  q.tries = 0;
}

// LLQAnswer::None leaves the message for the next question, or for ordinary handling. Polling is
// tested first because its answer is a normal one and need not carry the option.
LLQAnswer receiveFor(mDNS& m, Question& q, const MessageHeader& header,
                     const std::optional<LLQOption>& option, const Envelope& envelope) {
  const bool isReply = header.id == q.targetQueryId;
  if (q.llqState == LLQ_Polling && isReply) {
    // No query id vouches for this answer, and all of its records would be cached.
    if (!envelope.isStream() && !isKnownServer(m, q, envelope.source)) return LLQAnswer::None;
    receivePollAnswer(m, q);
    return LLQAnswer::Complete;
  }
  if (!option) return LLQAnswer::None;

  if (q.llqState == LLQ_Established && option->id == q.llqId) {
    if (option->operation == LLQOperation::Event) {
      acknowledge(m, q, *option, header.id, envelope);
      return LLQAnswer::Events;
    }
    // A reply that carries answers is not taken for a refresh.
    if (option->operation == LLQOperation::Refresh && isReply && header.answers == 0) {
      receiveRefreshReply(m, q, *option);
      return LLQAnswer::Consumed;
    }
  }
  // What remains can only be a setup reply. It counts while the handshake runs and from the chosen
  // server alone. The comparison relies on the setup states standing before LLQ_Established in the
  // enumeration.
  if (!isReply || q.llqState >= LLQ_Established ||
      !mDNSAddressesEqual(envelope.source, q.llqServer)) {
    return LLQAnswer::None;
  }
  // This is read first because recvSetupResponse changes the state. The confirmation brings the
  // answers with it, whereas a challenge has none to pass on.
  const bool isConfirmation = q.llqState == LLQ_SecondaryRequest;
  recvSetupResponse(m, q, header.responseCode(), *option);
  return isConfirmation ? LLQAnswer::Complete : LLQAnswer::Consumed;
}

// Answers the step that has failed, or null.
const char* buildRefresh(mDNS& m, const Question& q) {
  // Over TCP the error field carries the port for events, because the server cannot learn the UDP
  // port from the connection. Over UDP it stays 0.
  const LLQOption option{.operation = LLQOperation::Refresh,
                         .error = q.tcp ? LLQEventPort(m, q.llqServer) : uint16_t{0},
                         .id = q.llqId,
                         .lease = q.requestedLease};
  if (!buildRequest(m, q, option)) return "putLLQ";
  if (!putHINFO(m, m.OutMessage, q.credentials)) return "putHINFO";
  // The signature covers the message as it stands, so nothing may be added after it.
  if (isPrivate(q) && !DNSDigest_SignMessage(m.OutMessage, *q.credentials, 0)) {
    return "DNSDigest_SignMessage";
  }
  return nullptr;
}

// False when there is no way to the server.
bool transmitRefresh(mDNS& m, Question& q) {
  if (isPrivate(q) && !q.tcp) {
    logInfo("sendLLQRefresh setting up new TLS session %##s (%s)", q.qname, q.qtype);
    if (q.nta) {
      connectOverTls(m, q, &m.OutMessage);
    } else {
      logError("sendLLQRefresh:ERROR!! q->nta is NULL for %##s (%s)", q.qname, q.qtype);
    }
    // With a lookup at hand this is true even if the connection could not be made, so that the
    // attempt is counted and a later one follows.
    return q.nta;
  }
  logInfo("sendLLQRefresh: using existing %s session %##s (%s)", isPrivate(q) ? "TLS" : "UDP",
          q.qname, q.qtype);
  if (const Status status = sendToServer(m, q)) {
    logError("sendLLQRefresh: mDNSSendDNSMessage%s failed: %d", q.tcp ? " (TCP)" : "", status);
    // A connection that failed is given up, so the next refresh of a private query opens a new
    // one.
    dropConnection(q.tcp);
  }
  return true;
}

// A lease of 0 asks the server to end the query. It also gets past the limit on tries in
// sendLLQRefresh, so a cancellation is sent even when earlier refreshes went unanswered.
void cancelAtServer(mDNS& m, Question& q) {
  q.requestedLease = 0;
  sendLLQRefresh(m, q);
}

}  // namespace

// One mapping serves the long-lived questions together, so a second question finds it running and
// changes nothing.
void startEventPortMapping(mDNS& m) {
  if (m.LLQNAT.isRunning()) return;
  m.LLQNAT = {.Protocol = NatProtocol::Udp,
              .IntPort = m.UnicastPortV4,
              .RequestedPort = m.UnicastPortV4,
              .clientCallback = LLQNATCallback,
              .clientContext = &m};
  // It was not running, so it is not in NATList.
  mustSucceed(mDNS_StartNATOperation_internal(m, m.LLQNAT));
}

void endLongLivedQuery(mDNS& m, Question& q) {
  // The question must have left QuestionList before this call. Otherwise the search would find the
  // question itself and the mapping would never end.
  if (!findIn(m.QuestionList, [](const Question& other) { return other.isLongLivedUnicast(); })) {
    if (m.LLQNAT.isRunning()) {
      logInfo("Stopping LLQNAT");
    } else {
      logError("mDNS_StopQuery ERROR LLQNAT.clientContext NULL");
    }
    endNatOperation(m, m.LLQNAT);
  }
  // In the other states the server holds no confirmed query, so there is nothing to cancel.
  if (q.llqState != LLQ_Established) return;
  cancelAtServer(m, q);

  // A connection that has come up, or failed, at once has scheduled the question again.
  q.ThisQInterval = kNotActive;

  // The connection carries the cancellation to its end without the question.
  if (q.tcp) std::exchange(q.tcp, nullptr)->question = nullptr;
}

// The questions stay in the list, unlike in endLongLivedQuery. The server's reply to the
// cancellation is seen by receiveRefreshReply, which lets a waiting sleep go on.
void SuspendLongLivedQueries(mDNS& m) {
  for (Question& q : each(m.QuestionList)) {
    if (q.isActive() && q.isLongLivedUnicast() && q.llqState == LLQ_Established) {
      cancelAtServer(m, q);
    }
  }
}

void LLQNATCallback(mDNS& m, NATTraversalInfo& mapping) {
  const ResponderLock lock(m, "LLQNATCallback");
  logInfo("LLQNATCallback external address:port %.4a:%u, NAT result %d", mapping.externalAddress,
          mapping.ExternalPort, mapping.result);
  for (Question& q : each(m.QuestionList)) {
    // The server has to learn the new address and port, so even an established query goes through
    // the handshake again.
    if (q.isActive() && q.isLongLivedUnicast()) startLLQHandshake(m, q);
  }
}

void LLQGotZoneData(mDNS& m, Status status, ZoneLookup& lookup) {
  const ResponderLock lock(m, "LLQGotZoneData");
  Question& q = *static_cast<Question*>(lookup.context);
  const bool hasServer = status == StatusOk && lookup.hasServer();
  q.llqServer = hasServer ? lookup.address : IpAddress();
  // A port of 0 marks the server as unknown, which makes startLLQHandshake look it up.
  q.llqServerPort = hasServer ? lookup.port : 0;

  // Each connection to a private zone's server needs the host name again.
  if (!hasServer || !isPrivate(q)) {
    if (q.nta != &lookup) {
      logError("LLQGotZoneData: nta (%p) != zoneInfo (%p)  %##s (%s)", q.nta, &lookup, q.qname,
               q.qtype);
    }
    dropZoneLookup(m, q.nta);
  }
  if (hasServer) {
    q.tries = 0;
    return startLLQHandshake(m, q);
  }
  StartLLQPolling(m, q);
  // This comes after polling has started and marks a zone without a server for receivePollAnswer,
  // which then stays with polling. Other failures leave the address zero, so the handshake is
  // tried again later.
  if (status == StatusNoSuchName) q.llqServer = kAllOnesIPv4;
}

// The order matters: the mapping must be settled before a server is sought, and the server known
// before a handshake starts. A lookup comes back here through LLQGotZoneData with the port set.
void startLLQHandshake(mDNS& m, Question& q) {
  // An address of all ones means that the gateway has not answered yet. LLQNATCallback starts the
  // handshake again when it does.
  if (m.LLQNAT.externalAddress == kAllOnesIPv4) {
    logInfo("startLLQHandshake: waiting for NAT status for %##s (%s)", q.qname, q.qtype);
    waitForNextPoll(m, q);
  } else if (!canReceiveEvents(m)) {
    logInfo(
        "startLLQHandshake: Cannot receive inbound packets; will poll for %##s (%s) External Port "
        "%d, NAT Result %d",
        q.qname, q.qtype, m.LLQNAT.ExternalPort, m.LLQNAT.result);
    StartLLQPolling(m, q);
  } else if (q.llqServerPort == 0) {
    lookUpServer(m, q);
  } else if (isPrivate(q)) {
    startPrivateHandshake(m, q);
  } else {
    startPublicHandshake(m, q);
  }
}

// A null challenge means a repetition, which is rebuilt from the id and lease that
// receiveChallenge stored.
void sendChallengeResponse(mDNS& m, Question& q, const LLQOption* challenge) {
  if (q.tcp) {
    return logError("sendChallengeResponse: ERROR!!: question %##s (%s) tcp non-NULL", q.qname,
                    q.qtype);
  }
  if (isPrivate(q)) {
    return logError("sendChallengeResponse: ERROR!!: Private Query %##s (%s)", q.qname, q.qtype);
  }
  if (q.tries++ == kMostTries) {
    logError("sendChallengeResponse: %d failed attempts for LLQ %##s", kMostTries, q.qname);
    return StartLLQPolling(m, q);
  }
  // The tries were counted above, so the waits are 2, 4 and 6 seconds, and the next call goes over
  // to polling. Scheduling comes before the send, so a failed send is repeated as well.
  queryAfter(m, q, q.tries * kResendInterval);

  const LLQOption remembered{
      .operation = LLQOperation::Setup, .id = q.llqId, .lease = q.requestedLease};
  if (!buildRequest(m, q, challenge ? *challenge : remembered)) return StartLLQPolling(m, q);
  if (const Status status = sendToServer(m, q)) {
    logError("sendChallengeResponse: mDNSSendDNSMessage failed: %d", status);
  }
}

void recvSetupResponse(mDNS& m, Question& q, ResponseCode code, const LLQOption& option) {
  // A name that does not exist yet can still be watched, so NameError is no obstacle. A reply
  // rejected here leaves the state alone, and the timer repeats the step.
  if (code != ResponseCode::NoError && code != ResponseCode::NameError) {
    logError("ERROR: recvSetupResponse %##s (%s) - rcode && rcode != ResponseCodeNXDomain", q.qname,
             q.qtype);
  } else if (option.operation != LLQOperation::Setup) {
    logError("ERROR: recvSetupResponse %##s (%s) - bad op %d", q.qname, q.qtype, option.operation);
  } else if (option.version != kLLQVersion) {
    logError("ERROR: recvSetupResponse %##s (%s) - bad vers %d", q.qname, q.qtype, option.version);
  } else if (q.llqState == LLQ_InitialRequest) {
    receiveChallenge(m, q, option);
  } else if (q.llqState == LLQ_SecondaryRequest) {
    receiveConfirmation(m, q, option);
  }
}

LLQMatch MatchLLQResponse(mDNS& m, const ReceivedMessage& response, const Envelope& envelope) {
  const std::optional<Question> asked = readFirstQuestion(response);
  if (!asked) return {};
  const std::optional<LLQOption> option = readLLQOption(m, response);
  // Several questions may have the same name and type, so the search goes on until one of them
  // claims the message by its state and ids. The hash spares most of the name comparisons.
  for (Question& q : each(m.QuestionList)) {
    if (!q.isLongLivedUnicast() || q.qtype != asked->qtype || q.nameHash != asked->nameHash ||
        !DomainNamesEqual(q.qname, asked->qname)) {
      continue;
    }
    const LLQAnswer answer = receiveFor(m, q, response.header, option, envelope);
    if (answer != LLQAnswer::None) return {answer, &q};
  }
  return {};
}

void sendLLQRefresh(mDNS& m, Question& q) {
  const bool hasTriedEnough = q.llqState == LLQ_Established && q.tries >= kMostTries;
  // Gives up after three unanswered refreshes or once the lease has run out, since the server has
  // then forgotten the query.
  if (q.requestedLease != 0 && (hasTriedEnough || q.leaseExpiry < m.timenow)) {
    logError("Unable to refresh LLQ %##s (%s) - will retry in %d seconds", q.qname, q.qtype,
             kLLQPollInterval / TicksPerSecond);
    return StartLLQPolling(m, q);
  }
  if (const char* failedStep = buildRefresh(m, q)) {
    return logError("sendLLQRefresh: %s failed %##s (%s)", failedStep, q.qname, q.qtype);
  }
  if (!transmitRefresh(m, q)) return;
  ++q.tries;
  queryAfter(m, q, q.ThisQInterval);
}

void StartLLQPolling(mDNS& m, Question& q) {
  q.llqState = LLQ_Polling;
  q.ThisQInterval = kFirstPollInterval;
  // Sets the last query 3071 ticks back with an interval of 3072, so the first poll falls due one
  // tick from now.
  q.lastQueryTime = m.timenow - kFirstPollInterval + 1;
  SetNextQueryTime(m, q);
}

void ScheduleLLQRefresh(mDNS& m, Question& q, const LLQOption& granted) {
  const Ticks lease = seconds(granted.lease);
  q.requestedLease = granted.lease;
  q.leaseExpiry = m.timenow + lease;
  // The refresh falls between 50 and 60 percent of the lease: for 7200 seconds, between 3600 and
  // 4320. That leaves time for another try and spreads the load on the server.
  queryAfter(m, q, lease / 2 + Ticks(mDNSRandomUpTo(uint32_t(lease / 10))));
}

// The question goes before the option record because a DNS message holds its questions first and
// its additional records last. On failure the message may be half written and must not be sent.
bool putLLQ(DNSMessage& message, const Question& q, const LLQOption& option) {
  if (!putQuestion(message, q.qname, q.qtype, q.qclass)) {
    logError("ERROR: putLLQ - putQuestion");
    return false;
  }
  if (putOptionRecord(message, {.code = OptionCode::LongLivedQuery, .llq = option}, 0)) return true;
  logError("ERROR: putLLQ - PutResourceRecordTTLJumbo");
  return false;
}

uint16_t LLQEventPort(mDNS& m, const IpAddress& server) {
  // The source address that would be used towards this server decides, since a host with several
  // interfaces may be behind NAT for one server and not for another.
  const bool isBehindNat = m.Platform->mDNSPlatformSourceAddrForDest(server).isPrivateV4();
  return isBehindNat ? m.LLQNAT.ExternalPort : kMulticastDnsPort;
}

}  // namespace mdns
