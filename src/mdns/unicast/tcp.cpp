/*
 * Carries a DNS request over a TCP or TLS stream and passes the replies to the receiver.
 * MakeTCPConn opens the socket and connect starts it; after that the platform drives the exchange
 * through tcpCallback, which either sends the request or reads a piece of a reply. What must last
 * between those calls is kept in the tcpInfo, to which its question or record points back. The
 * steps report a Status, and a failed one leads to fail, which releases the connection and sees to
 * the question's next attempt. Finishing deletes the tcpInfo, so whatever is needed later has to
 * be taken out of it first.
 */
#include "mdns/unicast/tcp.h"

#include <algorithm>
#include <new>
#include <utility>

#include "mdns/core/lock.h"
#include "mdns/core/message_io.h"
#include "mdns/core/questions.h"
#include "mdns/core/receive.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/unicast/long_lived_query.h"
#include "mdns/wire/message_writer.h"
#include "primitives/byte_order.h"

namespace mdns {
namespace {

// While a connection carries the question, it is not asked again soon.
constexpr Ticks kIntervalWhileConnected = seconds(256);

// The slot that should hold this connection. The question's slot wins if both are set, and null
// means that nobody owns it.
tcpInfo** ownerOf(const tcpInfo& t) {
  return t.question ? &t.question->tcp : t.record ? &t.record->tcp : nullptr;
}

// Clears the slot only if it holds this very connection. When connect fails, MakeTCPConn has not
// yet returned the pointer, so the slot may be empty or hold another.
void finish(tcpInfo& t) {
  if (tcpInfo** owner = ownerOf(t); owner && *owner == &t) *owner = nullptr;
  ReleaseTCPConnection(&t);
}

// An established long-lived query goes out with the request that MakeTCPConn was given. Otherwise
// the request is written here: a plain question when polling or when the mapped port or the
// server's port is unknown, else an LLQ setup. False fails the connection.
bool buildRequest(mDNS& m, DNSMessage& request, Question& q) {
  if (q.longLived && q.llqState == LLQ_Established) return true;
  InitDNSMessageHeader(request, q.targetQueryId, kFlagRecursionDesired);
  if (!q.longLived || q.llqState == LLQ_Polling || m.LLQNAT.ExternalPort == 0 ||
      q.llqServerPort == 0) {
    return putQuestion(request, q.qname, q.qtype, q.qclass);
  }

  // Over a connection, the error field tells the server where to send events.
  const uint16_t eventPort = LLQEventPort(m, q.llqServer);
  logInfo("tcpCallback: eventPort %d", eventPort);
  if (!putLLQ(request, q,
              {.operation = LLQOperation::Setup, .error = eventPort, .lease = kLLQLease})) {
    logError("ERROR: tcpCallback - putLLQ");
    return false;
  }
  // backOff starts again from its shortest wait after this.
  q.tries = 0;
  return true;
}

// Called from tcpCallback without the lock, or from connect within a bracket, so it takes the lock
// itself. A record's credentials are looked up by its name, while a question brings its own.
Status sendRequest(tcpInfo& t) {
  mDNS& m = *t.m;
  const ResponderLock lock(m, "tcpCallback");
  const CredentialEntry* credentials = nullptr;
  if (const AuthRecord* rr = t.record) {
    const Bytes name = rr->resrec.name.storage();
    if (name.data() != rr->namestorage.bytes.data()) {
      logError("tcpCallback: ERROR: tcpInfo->rr->resrec.name %p != &tcpInfo->rr->namestorage %p",
               static_cast<const void*>(name.data()), &rr->namestorage);
      return StatusOk;
    }
    credentials = GetAuthInfoForName_internal(m, rr->resrec.name);
  }
  Question* q = t.question;
  if (q) {
    if (!buildRequest(m, t.request, *q)) return StatusUnknown;
    credentials = q->credentials;
  }
  const Route route{.destination = t.address, .port = t.port, .connection = t.sock};
  if (mDNSSendDNSMessage(m, t.request, route, credentials) != StatusOk) return StatusUnknown;
  // An interval of 1 second becomes 256 seconds here, but one of 900 seconds stays as it is.
  if (q) queryAfter(m, *q, std::max(q->ThisQInterval, kIntervalWhileConnected));
  return StatusOk;
}

// Reading nothing is no failure: nread stays the same and the caller goes by `closed`. Only a
// negative count gives false.
bool readInto(tcpInfo& t, std::span<uint8_t> room, bool& closed, const char* complaint) {
  const int count = t.m->Platform->mDNSPlatformTCPRead(*t.sock, room, closed);
  if (count < 0) logError(complaint, count);
  if (count > 0) t.nread += size_t(count);
  return count >= 0;
}

// The length is big-endian, so the bytes 0x01 0x2C make room for 300 bytes. Since a length below
// the header size is refused, the buffer is not empty once the length is known, and receive cannot
// take a bare length field for a whole reply.
Status makeRoomForReply(tcpInfo& t) {
  const auto length = primitives::loadBig<uint16_t>(t.lengthField.data());
  if (length < kHeaderSize) {
    logError("ERROR: tcpCallback - length too short (%d bytes)", length);
    return StatusUnknown;
  }
  try {
    t.reply.resize(length);
  } catch (const std::bad_alloc&) {
    logError("ERROR: tcpCallback - malloc failed");
    return StatusNoMemory;
  }
  return StatusOk;
}

// nread spans both parts and so tells where the next byte belongs. At 1, the second length byte is
// still due; at 102, reading goes on at offset 100 of the reply. Both parts may come in pieces,
// and StatusOk means only that nothing has failed so far.
Status readMore(tcpInfo& t, bool& closed) {
  const size_t lengthSize = t.lengthField.size();
  if (t.nread < lengthSize) {
    if (!readInto(t, std::span(t.lengthField).subspan(t.nread), closed,
                  "ERROR: tcpCallback - attempt to read message length failed (%d)")) {
      return StatusConnectionFailed;
    }
    if (t.nread < lengthSize) return StatusOk;
    // Done once for each reply, because nread stays at 2 or more until deliverReply resets it.
    if (const Status status = makeRoomForReply(t)) return status;
  }
  const bool isRead = readInto(t, std::span(t.reply).subspan(t.nread - lengthSize), closed,
                               "ERROR: tcpCallback - read returned %d");
  return isRead ? StatusOk : StatusConnectionFailed;
}

// The connection is done with before the reply is acted on, since that may start another.
void deliverReply(tcpInfo& t) {
  mDNS& m = *t.m;
  Question* q = t.question;
  // The bytes are moved out and the envelope is filled in before finish can delete t. The emptied
  // buffer, with nread back at zero, also readies a connection that is kept for the next length
  // field.
  const std::vector<uint8_t> reply = std::exchange(t.reply, {});
  const Envelope envelope{.transport = t.transport,
                          .source = t.address,
                          .sourcePort = t.port,
                          .destinationPort = q ? t.sourcePort : uint16_t{0}};
  t.nread = 0;
  ++t.replies;
  if (q) q->tcpSourcePort = t.sourcePort;
  // A long-lived query keeps its connection for later events, but only while the responder is
  // awake.
  if (!q || !q->longLived || m.SleepPhase != SleepState::Awake) finish(t);
  mDNSCoreReceive(m, reply, envelope);
}

Status receive(tcpInfo& t) {
  bool closed = false;
  if (const Status status = readMore(t, closed)) return status;
  if (t.nread == t.lengthField.size() + t.reply.size()) {
    deliverReply(t);
  } else if (closed && t.replies > 0) {
    // Once a reply has been delivered, the server may close the stream without this counting as a
    // failure, so no retry is scheduled.
    finish(t);
  } else if (closed) {
    logError("ERROR: socket closed prematurely tcpInfo->nread = %d", t.nread);
    return StatusConnectionFailed;
  }
  return StatusOk;
}

// Triples the initial interval tries + 1 times, which makes it 3, 9 and then 27 times as long.
// When the poll interval is exceeded, tries stops growing too, which keeps the loop short.
Ticks backOff(Question& q) {
  Ticks interval = kInitialQueryInterval;
  for (int i = 0; i <= q.tries; ++i) {
    if ((interval *= 3) > kLLQPollInterval) return kLLQPollInterval;
  }
  ++q.tries;
  return interval;
}

// sendRequest may have put the next query far off, so a failure has to bring it nearer. A query
// that is due within `longest` anyway is left alone. A dormant one is given a new time in any
// case, from backOff if it is long-lived.
void scheduleRetry(mDNS& m, Question& q) {
  const Ticks longest = q.longLived ? kLLQPollInterval : kLongestQueryInterval;
  const bool isDormant = q.ThisQInterval == kDormant;
  if (!isDormant && q.lastQueryTime + q.ThisQInterval - m.timenow <= longest) return;

  queryAfter(m, q, isDormant && q.longLived ? backOff(q) : longest);
  if (q.longLived) {
    logError("tcpCallback: stream connection for LLQ %##s (%s) failed %d times, retrying in %d ms",
             q.qname, q.qtype, q.tries, q.ThisQInterval);
  } else {
    logError("tcpCallback: stream connection for %##s (%s) failed, retrying in %d ms", q.qname,
             q.qtype, q.ThisQInterval);
  }
}

// finish deletes t, so the responder and the question are read out beforehand. It also empties the
// question's slot before another attempt is arranged.
void fail(tcpInfo& t, Status status) {
  mDNS& m = *t.m;
  Question* q = t.question;
  finish(t);
  if (!q) return;

  const ResponderLock lock(m, "tcpCallback");
  scheduleRetry(m, *q);
  if (!q->longLived) return;
  // A handshake broken off at its second step begins again at the first.
  if (q->llqState == LLQ_SecondaryRequest) q->llqState = LLQ_InitialRequest;

  // A mere failure to connect may pass, so the handshake is worth another try.
  if (status != StatusConnectionFailed && q->llqState != LLQ_Polling) StartLLQPolling(m, *q);
}

// When the connection is pending, tcpCallback carries on later; when it is up at once, the request
// is sent from here. After a null result, t has been deleted.
tcpInfo* connect(tcpInfo& t, NameView host) {
  mDNS& m = *t.m;
  const InterfaceId id = t.question ? t.question->InterfaceID : InterfaceId::Any;
  const Status status =
      m.Platform->mDNSPlatformConnectTCP(*t.sock, t.address, t.port, host, id, tcpCallback, t);
  if (status == StatusConnectionPending) return &t;
  if (status != StatusConnected) {
    logInfo("MakeTCPConn: connection failed");
    // Unlike fail, this leaves the question's schedule alone. The caller learns of the failure
    // from the null result.
    ReleaseTCPConnection(&t);
    return nullptr;
  }
  // The lock is held on entry to MakeTCPConn, yet sendRequest and fail both take it, so the
  // bracket has to span the two calls.
  const CallbackBracket bracket(m, "MakeTCPConn");
  const Status sent = sendRequest(t);
  if (sent == StatusOk) return &t;
  fail(t, sent);
  return nullptr;
}

}  // namespace

// The request is copied, so the caller's need not outlive the call. Storing the result in the
// `tcp` of the question or record is left to the caller.
tcpInfo* MakeTCPConn(mDNS& m, const DNSMessage* request, const StreamPeer& peer, Question* question,
                     AuthRecord* record) {
  const bool useTls = peer.tlsHost.has_value();
  if (useTls && peer.tlsHost->isRoot()) {
    logError("MakeTCPConn: TLS connection being setup with NULL hostname");
    return nullptr;
  }
  tcpInfo* t = new (std::nothrow) tcpInfo{.m = &m,
                                          .question = question,
                                          .record = record,
                                          .address = peer.address,
                                          .port = peer.port,
                                          .transport = useTls ? Transport::Tls : Transport::Tcp};
  if (!t) {
    logError("ERROR: MakeTCP - memallocate failed");
    return nullptr;
  }
  if (request) t->request = *request;
  t->sock = m.Platform->mDNSPlatformOpenTCP(useTls, t->sourcePort);
  if (t->sock) return connect(*t, peer.tlsHost.value_or(kRootDomain));
  logError("MakeTCPConn: unable to create TCP socket");
  ReleaseTCPConnection(t);
  return nullptr;
}

void tcpCallback(TCPSocket& socket, tcpInfo& connection, bool connected, Status status) {
  if (tcpInfo** owner = ownerOf(connection); owner && *owner != &connection) {
    logError("tcpCallback: %d backpointer %p incorrect tcpInfo %p question %p rr %p",
             connection.m->Platform->mDNSPlatformTCPDescriptor(socket), *owner, &connection,
             connection.question, connection.record);
  }
  // receive answers StatusOk whenever it has released the connection, so fail is not called with a
  // deleted one.
  if (status == StatusOk) status = connected ? sendRequest(connection) : receive(connection);
  if (status != StatusOk) fail(connection, status);
}

// The socket is null if it could not be opened. The owner's slot is not touched here; finish and
// dropConnection clear it before they call this.
void ReleaseTCPConnection(tcpInfo* connection) {
  if (connection->sock) connection->m->Platform->mDNSPlatformCloseTCP(*connection->sock);
  delete connection;
}

void dropConnection(tcpInfo*& connection) {
  if (connection) ReleaseTCPConnection(std::exchange(connection, nullptr));
}

}  // namespace mdns
