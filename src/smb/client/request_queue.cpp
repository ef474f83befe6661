/*
 * Passes requests between the threads that make them and the I/O thread, through io.requests under
 * the global lock. A caller waits for a slot, queues its request and sleeps on the request's
 * address; the I/O thread's rounds of smb_iod_sendall and smb_iod_recvall send it, match the reply
 * by multiplex id and wake the caller. The I/O thread's own requests skip the slots, go to the
 * front and are sent at once. When the connection breaks, ordinary requests are held and sent
 * again afterwards, while internal and asynchronous ones fail. Sends and waits may sleep, so the
 * queue can change across them.
 */
#include "smb/client/request_queue.h"

#include <algorithm>
#include <utility>

#include "smb/client/share_commands.h"
#include "smb/client/signing.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

using namespace std::chrono_literals;
using State = smb_rq::State;

// Counted from the start of a reconnect.
constexpr auto kExpireAfter = 10s;
constexpr auto kEchoAfter = 12s;
// Silence is counted from the later of the request's send and the last message received; the reply
// limit below counts from the send alone.
constexpr auto kSilenceLimit = 60s;
constexpr auto kReplyLimit = 120s;
constexpr auto kInternalWait = 1s;
constexpr unsigned kMaxResends = 5;

// A request that takes several replies goes on waiting after it is Completed, until an error is
// set. Any other is done with its first reply.
bool awaitsReply(const smb_rq& rq) KF_REQUIRES(globalLock()) {
  return !failed(rq.error) && (rq.state != State::Completed || rq.takesSeveralReplies);
}

// Whether the server that is connected now has been sent the request. No other reply could be
// checked against its signature.
bool isWithServer(const smb_rq& rq) KF_REQUIRES(globalLock()) {
  // sendAgain puts a request back to NotSent after earlier replies, so the reply count shows that
  // the server already knows it.
  return !rq.caughtByReconnect && (rq.state != State::NotSent || rq.repliesReceived > 0);
}

// Applies to requests of shares that ask for it, and during a reconnect. The I/O thread's own
// requests are exempt, since the reconnect is made of them.
bool hasExpired(const smb_rq& rq, const IoThread& io) KF_REQUIRES(globalLock()) {
  return io.reconnecting && rq.share && rq.share->expiresRequests && !rq.isInternal() &&
         smb_time_passed(io.reconnectStart, kExpireAfter);
}

void complete(smb_rq& rq) KF_REQUIRES(globalLock()) {
  rq.state = State::Completed;
  if (rq.callback) return rq.callback();
  smbp_wakeup(&rq);
}

// Does nothing to a request that no longer waits, so the first error stays and a callback is not
// called again for it.
void smb_iod_finish_rq(smb_rq& rq, Error error) KF_REQUIRES(globalLock()) {
  if (!awaitsReply(rq)) return;
  rq.error = error;
  complete(rq);
}

void finishAll(IoThread& io, Error error) KF_REQUIRES(globalLock()) {
  for (smb_rq* rq : io.requests) smb_iod_finish_rq(*rq, error);
}

void failForRestart(smb_rq& rq) KF_REQUIRES(globalLock()) {
  // Must be worked out before the request is finished, because the error set there makes
  // awaitsReply false.
  rq.restart |= awaitsReply(rq);
  smb_iod_finish_rq(rq, Error::NotConnected);
}

// Asynchronous requests are failed and not held. A Completed request keeps its state, so its reply
// can still be read, but the flag makes deliver drop further ones.
void holdBack(smb_rq& rq) KF_REQUIRES(globalLock()) {
  if (rq.callback) return smb_iod_finish_rq(rq, Error::TimedOut);
  rq.caughtByReconnect = true;
  if (rq.state != State::Completed) rq.state = State::HeldForReconnect;
}

// The thread's body runs the reconnect. If this is already one, only its own request fails.
void smb_iod_begin_reconnect(IoThread& io) KF_REQUIRES(globalLock()) {
  if (!io.reconnecting && io.state != IoState::Active) return smb_iod_mark_dead(io);
  // A second break during a reconnect keeps the first start, from which the time-outs count.
  if (!std::exchange(io.reconnecting, true)) io.reconnectStart = smbp_uptime();
  for (ConnectionObject* share : io.circuit.children) {
    static_cast<Share*>(share)->reconnecting = true;
  }
  for (smb_rq* rq : io.requests) {
    if (rq->isInternal()) {
      failForRestart(*rq);
    } else {
      holdBack(*rq);
    }
  }
}

// Negotiating counts as connected, or the negotiate itself could not be sent.
bool isConnected(const IoThread& io) KF_REQUIRES(globalLock()) {
  return io.state != IoState::NotConnected && io.state != IoState::Connecting &&
         io.state != IoState::Dead;
}

// The ids are those of the moment, since a reconnect changes them.
void finishHeader(smb_rq& rq) KF_REQUIRES(globalLock()) {
  const Circuit& circuit = *rq.circuit;
  const bool isLoggingOn =
      circuit.userId == 0 && (circuit.headerFlags2 & flags2::kExtendedSecurity);
  const uint16_t treeId = rq.share ? rq.share->treeId : kNoId;
  primitives::storeLittle<uint16_t>(&rq.header[header::kUserId], circuit.userId);
  // While an extended-security logon has no user id yet, the tree id goes out as 0 and not as
  // kNoId.
  primitives::storeLittle<uint16_t>(&rq.header[header::kTreeId], isLoggingOn ? 0 : treeId);
  // Last, because the signature covers the ids written above.
  if (circuit.signs()) smb_sign_request(rq);
}

void smb_iod_sendrq(smb_rq& rq, IoThread& io) KF_REQUIRES(globalLock()) {
  if (!isConnected(io)) return smb_iod_finish_rq(rq, Error::NotConnected);
  if (io.state == IoState::Negotiated) {
    debugPrint("!ERROR! %s: smb_iod_sendrq in unexpected state(%d)\n", __func__, io.state);
  }
  Circuit& circuit = io.circuit;
  const uint32_t sequence = circuit.signing.sequence;
  finishHeader(rq);

  // The send may sleep. smb_iod_dequeue_rq waits while this is set, so the owner cannot take the
  // request away and destroy it meanwhile.
  rq.beingSent = true;
  const Error error = orOutOfMemory([&]() KF_REQUIRES(globalLock()) {
    return smb_nbst_send(*circuit.transport, mbuf_copy_range(*rq.message.head, 0, MBUF_COPYALL));
  });
  rq.beingSent = false;
  // Whoever is woken runs once the global lock is given up, and so sees the state set below.
  smbp_wakeup(&rq);

  if (!failed(error)) {
    rq.timeSent = io.lastSend = smbp_uptime();
    rq.connection = circuit.number;
    // It may have been cancelled during the send.
    if (rq.state == State::NotSent) rq.state = State::Sent;
  } else if (smb_nbst_fatal(circuit.transport.get(), error)) {
    // The request is not finished here: the reconnect holds it for another send, or fails it if it
    // is internal or asynchronous.
    smb_iod_begin_reconnect(io);
  } else {
    debugPrint("!ERROR! %s: TRAN_SEND returned non-fatal error %d\n", __func__, error);
    // The server has seen nothing, and still expects the number that this request took.
    circuit.signing.sequence = sequence;
    smb_iod_finish_rq(rq, error);
  }
}

// What becomes of a request after the reconnect that caught it.
void resume(smb_rq& rq, IoThread& io) KF_REQUIRES(globalLock()) {
  rq.caughtByReconnect = false;
  // The replies so far came from the old connection, and the new one cannot supply the rest.
  if (rq.takesSeveralReplies && rq.repliesReceived > 0) {
    debugPrint(
        "!ERROR! %s: Reconnect in the middle of a transaction messages, just return ETIMEDOUT\n",
        __func__);
    // The next branch counts up at each reconnect that held the request: five lead to another
    // send, and the sixth makes 6 > 5, fails it and gives up the circuit.
    smb_iod_finish_rq(rq, Error::TimedOut);
  } else if (rq.state == State::HeldForReconnect && ++rq.resendCount > kMaxResends) {
    debugPrint(
        "!ERROR! %s: Looks like we are in a reconnect loop with  server %s, canceling the "
        "reconnect. (cmd = %x)\n",
        __func__, io.circuit.serverName, rq.command);
    smb_iod_finish_rq(rq, Error::TimedOut);
    io.state = IoState::Dead;
  } else if (rq.state == State::HeldForReconnect) {
    rq.state = State::NotSent;
  }
}

// Each send lets other threads change the queue, so the search starts anew after it.
void sendWaitingRequests(IoThread& io) KF_REQUIRES(globalLock()) {
  const auto isDue = [&](const smb_rq* rq) KF_REQUIRES(globalLock()) {
    // During a reconnect just the internal requests go out, as they are what rebuilds the session.
    return rq->state == State::NotSent &&
           (rq->isInternal() || !(io.reconnecting || rq->caughtByReconnect));
  };
  while (true) {
    const auto next = std::ranges::find_if(io.requests, isDue);
    if (next == io.requests.end()) return;
    smb_iod_sendrq(**next, io);
  }
}

enum class Health { Good, Slow, Silent };

// Fails the requests that have waited too long, and tells what the others say of the connection.
Health checkTimeouts(IoThread& io) KF_REQUIRES(globalLock()) {
  Health health = Health::Good;
  for (smb_rq* rq : io.requests) {
    const bool awaitsFirst = rq->state == State::Sent;
    const bool awaitsLater = rq->state == State::Completed && awaitsReply(*rq);
    if (rq->callback || !(awaitsFirst || awaitsLater)) continue;

    if (awaitsFirst && rq->share &&
        smb_time_passed(std::max(io.lastReceive, rq->timeSent), kSilenceLimit)) {
      return Health::Silent;
    }
    if (smb_time_passed(rq->timeSent, kReplyLimit)) {
      debugPrint("!ERROR! %s: Timed out waiting on the response for 0x%x mid = 0x%x\n",
                 "smb_iod_sendall", rq->command, rq->mid);
      // Finishing leaves the request on the queue, so the loop's iterator stays valid.
      smb_iod_finish_rq(*rq, Error::TimedOut);
    } else if (rq->command != Command::Echo && smb_time_passed(rq->timeSent, kEchoAfter)) {
      health = Health::Slow;
    }
  }
  return health;
}

void deliver(IoThread& io, Packet message) KF_REQUIRES(globalLock()) {
  if (!mbuf_make_contiguous(message, header::kSize)) return;
  const ByteView bytes = message->data;
  if (!std::ranges::equal(bytes.first(header::kProtocol.size()), header::kProtocol)) return;
  // Set before the reply is matched, so a message that is dropped below still shows that the
  // server is alive.
  io.lastReceive = smbp_uptime();

  const auto mid = primitives::loadLittle<uint16_t>(&bytes[header::kMid]);
  const auto found = std::ranges::find(io.requests, mid, &smb_rq::mid);
  const auto command = Command(bytes[header::kCommand]);
  if (found == io.requests.end() || (*found)->command != command || !isWithServer(**found)) {
    return debugPrint("%s: drop resp: mid %d, cmd %d\n", "smb_iod_recvall", mid, command);
  }
  smb_rq& rq = **found;
  // Any reply to a share's request ends the slow state that smb_iod_should_give_up sets.
  if (rq.share) io.slowReconnect = false;
  if (!awaitsReply(rq)) {
    return debugPrint("!ERROR! %s: duplicate response %d (ignored)\n", "smb_iod_recvall", mid);
  }
  // The record is queued and counted before complete, since the sleeper and the callback look for
  // it.
  md_queue_record(rq.reply, std::move(message));
  ++rq.repliesReceived;
  complete(rq);
}

Error sendInternal(smb_rq& rq, IoThread& io) KF_REQUIRES(globalLock()) {
  io.requests.push_front(&rq);
  smb_iod_sendrq(rq, io);
  return rq.error;
}

// All conditions are checked again after each sleep, as the circuit may have died meanwhile. A
// slot is held until its request is dequeued, even if the reply has come. The caller must queue
// its request without sleeping first, or the slot may be gone.
Error waitForSlot(const smb_rq& rq, IoThread& io) KF_REQUIRES(globalLock()) {
  const auto takesSlot = [](const smb_rq* queued)
                             KF_REQUIRES(globalLock()) { return !queued->isInternal(); };
  while (true) {
    if (io.circuit.cancelled) return Error::Cancelled;
    if (io.state == IoState::NotConnected || io.state == IoState::Dead) return Error::NotConnected;
    if (hasExpired(rq, io)) return Error::TimedOut;
    const int slots = io.circuit.server.maxOutstanding;
    if (slots == 0) {
      debugPrint("!ERROR! %s: maxmux == 0\n", "smb_iod_rq_enqueue");
      // The request fails whether the circuit could be marked or not.
      static_cast<void>(smb_iod_post_event(io, IoEvent::MarkDead));
      return Error::BrokenPipe;
    }
    if (std::ranges::count_if(io.requests, takesSlot) < slots) return Error::None;
    sleepOn(&io.requests);
  }
}

// Asynchronous requests may wait for ever, so they leave a third of the slots to the others.
bool hasAsynchronousSlot(const IoThread& io) KF_REQUIRES(globalLock()) {
  const auto isAsynchronous = [](const smb_rq* rq)
                                  KF_REQUIRES(globalLock()) { return bool(rq->callback); };
  // The division rounds down: 50 slots allow 2 * 16 = 32 asynchronous requests, and fewer than 3
  // slots allow none.
  return std::ranges::count_if(io.requests, isAsynchronous) <
         2 * (io.circuit.server.maxOutstanding / 3);
}

// The I/O thread waits for its own request by doing its usual work.
void serveUntilNews(const smb_rq& rq, IoThread& io) KF_REQUIRES(globalLock()) {
  while (!hasNews(rq)) {
    // Cleared before the round, so that work announced during it prevents the sleep. The sleep is
    // bounded so that time-outs are looked at about once a second.
    io.hasWork = false;
    smb_iod_sendall(io);
    smb_iod_recvall(io);
    if (!hasNews(rq) && !io.hasWork) sleepOn(&io, kInternalWait);
  }
  // The loop may have cleared a flag that was meant for the thread's main round, so it is set
  // again.
  io.hasWork = true;
}

}  // namespace

// Success means that an ordinary request is queued, not that it was sent. For an internal one the
// send has already been tried.
Error smb_iod_rq_enqueue(smb_rq& rq) {
  IoThread& io = rq.circuit->io;
  if (rq.isInternal()) return io.circuit.cancelled ? Error::Cancelled : sendInternal(rq, io);
  if (const Error error = waitForSlot(rq, io); failed(error)) return error;
  if (rq.callback && !hasAsynchronousSlot(io)) {
    debugPrint("%s: Max out on VC async notify request %d\n", __func__, io.requests.size());
    return Error::WouldBlock;
  }
  io.requests.push_back(&rq);
  smb_iod_transport_upcall(io);
  return Error::None;
}

// For a request that is still on the queue. The wait also ends on news, because a quick reply
// moves the state past Sent to Completed before this thread runs again.
void sendAgain(smb_rq& rq) {
  rq.state = State::NotSent;
  smb_iod_transport_upcall(rq.circuit->io);
  while (rq.state != State::Sent && !hasNews(rq)) sleepOn(&rq);
}

bool hasNews(const smb_rq& rq) { return rq.repliesReceived > rq.repliesSeen || failed(rq.error); }

// Replies that have come are handed out before an error. With 2 received, 1 seen and an error set,
// this call succeeds and the next returns the error.
Error smb_iod_waitrq(smb_rq& rq) {
  if (rq.isInternal()) serveUntilNews(rq, rq.circuit->io);
  while (!hasNews(rq)) sleepOn(&rq);
  // Frees the slot as soon as the reply is there. A request that takes several replies stays
  // queued to receive the rest.
  if (!rq.takesSeveralReplies) smb_iod_dequeue_rq(rq);
  if (rq.repliesSeen == rq.repliesReceived) return rq.error;
  ++rq.repliesSeen;
  return Error::None;
}

// May sleep until a send is over. Calling it again is harmless: nothing is removed, so nobody is
// woken for a slot.
void smb_iod_dequeue_rq(smb_rq& rq) {
  while (rq.beingSent) sleepOn(&rq);
  IoThread& io = rq.circuit->io;
  if (io.requests.remove(&rq) != 0) smbp_wakeup(&io.requests);
}

void smb_iod_fail_requests(IoThread& io) {
  for (smb_rq* rq : io.requests) failForRestart(*rq);
}

// The requests stay on the queue until their owners, woken here, take them off.
void smb_iod_cancel_all(IoThread& io) { finishAll(io, Error::Cancelled); }

// smb_iod_should_give_up calls this during a reconnect, so callers get TimedOut without waiting
// for its end.
void smb_iod_expire_share_rqs(IoThread& io) {
  for (smb_rq* rq : io.requests) {
    if (hasExpired(*rq, io)) smb_iod_finish_rq(*rq, Error::TimedOut);
  }
}

void smb_iod_sendall(IoThread& io) {
  for (smb_rq* rq : io.requests) {
    // Repeated each round, to catch the requests that were queued after the reconnect began.
    if (io.reconnecting && !rq->isInternal()) holdBack(*rq);
    if (!io.reconnecting && rq->caughtByReconnect) resume(*rq, io);
  }
  // Comes after the loop, because resume may just have declared the circuit dead.
  if (io.state == IoState::Dead) {
    finishAll(io, Error::TimedOut);
    return smb_iod_mark_dead(io);
  }
  sendWaitingRequests(io);

  const Health health = checkTimeouts(io);
  if (health == Health::Silent) {
    smb_iod_begin_reconnect(io);
  } else if (health == Health::Slow && !io.reconnecting &&
             smb_time_passed(std::max(io.lastReceive, io.lastSend), kEchoAfter)) {
    // What became of the echo shows in the next round's time-outs.
    static_cast<void>(smb_cmd_echo(io.circuit));
  }
}

// Reads until the transport reports an error. WouldBlock is the normal end, when no further
// message is waiting; a fatal error starts a reconnect.
void smb_iod_recvall(IoThread& io) {
  if (!isConnected(io)) return;
  NetbiosSession& transport = *io.circuit.transport;
  Packet message;
  Error error;
  while (!failed(error = smb_nbst_recv(transport, message))) deliver(io, std::move(message));
  if (error != Error::WouldBlock && smb_nbst_fatal(&transport, error)) smb_iod_begin_reconnect(io);
}

}  // namespace smb
