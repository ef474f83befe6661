/*
 * Builds the message of a request, has the queue send it and turns the reply into an error code.
 * Setup ties the request to a circuit and writes the header; the word and byte blocks follow, and
 * their counts are filled in when each block ends. Running it hands it to smb_iod_rq_enqueue,
 * after which smb_rq_readreply waits, reads the header, checks the signature and judges the
 * status. The circuit pointer doubles as the mark of a request that was set up: smb_rq_release
 * goes by it and clears it.
 */
#include "smb/client/request.h"

#include <algorithm>
#include <array>

#include "smb/client/connections.h"
#include "smb/client/request_queue.h"
#include "smb/client/signing.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

using primitives::loadLittle;
using primitives::storeLittle;

// The same in each request, so replies are matched by multiplex id and command instead.
constexpr uint16_t kProcessId = 1;

// The count field is reserved before the length is noted, so blockSize leaves it out. There is a
// single blockStart, so the word block must be ended before the byte block begins.
std::span<uint8_t> beginBlock(smb_rq& rq, size_t countSize) KF_REQUIRES(globalLock()) {
  const auto countField = mb_reserve(rq.message, countSize);
  rq.blockStart = mb_fix_length(rq.message);
  return countField;
}

size_t blockSize(const smb_rq& rq) KF_REQUIRES(globalLock()) {
  return mb_fix_length(rq.message) - rq.blockStart;
}

// The words of these commands say how long their data is.
bool mayExceedByteCount(const smb_rq& rq) KF_REQUIRES(globalLock()) {
  const ServerFacts& server = rq.circuit->server;
  return (rq.command == Command::ReadAndX && server.can(capability::kLargeRead)) ||
         (rq.command == Command::WriteAndX && server.can(capability::kLargeWrite));
}

ReplyHeader readHeader(std::span<const uint8_t, header::kSize> bytes) {
  ReplyHeader reply{
      .status = loadLittle<uint32_t>(&bytes[header::kStatus]),
      .flags2 = loadLittle<uint16_t>(&bytes[header::kFlags2]),
      .treeId = loadLittle<uint16_t>(&bytes[header::kTreeId]),
      .userId = loadLittle<uint16_t>(&bytes[header::kUserId]),
  };
  if (!(reply.flags2 & flags2::kNtStatus)) reply.dosError = dosErrorIn(reply.status);
  return reply;
}

// An NT buffer overflow counts as success with moreData set, so the caller goes on to read the
// data. Any other status that maps to MoreData sets the flag too, but comes back as TooMuchData.
Error judge(ReplyHeader& reply) {
  const bool isNtStatus = reply.flags2 & flags2::kNtStatus;
  if (isNtStatus && reply.status == kStatusBufferOverflow) {
    reply.moreData = true;
    return Error::None;
  }
  const Error error = isNtStatus ? smb_maperr32(reply.status) : smb_maperror(reply.dosError);
  reply.moreData = error == Error::MoreData;
  return reply.moreData ? Error::TooMuchData : error;
}

}  // namespace

// On failure circuit is null, but share may already be set.
Error smb_rq_getenv(ConnectionObject& target, Circuit*& circuit, Share*& share) {
  using Level = ConnectionObject::Level;
  share = target.level == Level::Share ? static_cast<Share*>(&target) : nullptr;
  circuit = nullptr;
  if (share && !share->parent) {
    debugPrint("!ERROR! %s: zombie share %s", __func__, share->name);
    return Error::InvalidArgument;
  }
  if (!share && target.level != Level::Circuit) {
    debugPrint("!ERROR! %s: invalid layer %d passed", __func__, target.level);
    return Error::InvalidArgument;
  }
  Circuit& found = share ? share->circuit() : static_cast<Circuit&>(target);
  if (!found.parent) {
    debugPrint("!ERROR! %s: zombie VC %s", __func__, found.serverName);
    return Error::InvalidArgument;
  }
  circuit = &found;
  return Error::None;
}

// On failure rq.circuit stays null and the destructor has nothing to undo. After success the
// multiplex id, and the hold if one was taken, last until smb_rq_release.
Error smb_rq_setup(smb_rq& rq, ConnectionObject& target, Command command, const Context& context) {
  Circuit* circuit = nullptr;
  if (const Error error = smb_rq_getenv(target, circuit, rq.share); failed(error)) return error;
  rq.mid = smb_circuit_next_mid(*circuit);
  rq.circuit = circuit;
  // isInternal compares the context with the circuit's I/O thread, so both must be set before it
  // is asked below.
  rq.context = &context;
  rq.command = command;
  // A circuit outlives its I/O thread, which must never be the one to drop its last use.
  if (!rq.isInternal()) smb_conn_hold(*circuit);
  smb_rq_begin(rq, command);
  return Error::None;
}

Error smb_rq_create(ConnectionObject& target, Command command, const Context& context,
                    std::unique_ptr<smb_rq>& rq) {
  auto created = std::make_unique<smb_rq>();
  const Error error = smb_rq_setup(*created, target, command, context);
  if (!failed(error)) rq = std::move(created);
  return error;
}

// May sleep, as the dequeue waits for a send under way. A second call finds no circuit and does
// nothing.
void smb_rq_release(smb_rq& rq) {
  assertGlobalLockHeld("deleter");
  if (!rq.circuit) return;
  // Comes before the id is given back: a request still on the queue could otherwise be matched
  // with a reply meant for the id's next owner.
  smb_iod_dequeue_rq(rq);
  rq.circuit->midsInUse.erase(rq.mid);
  if (!rq.isInternal()) smb_co_rele(*rq.circuit, *rq.context);
  rq.circuit = nullptr;
}

// Keeps the multiplex id when a request is begun again. The user and tree ids are left to
// finishHeader, which writes them at each send.
void smb_rq_begin(smb_rq& rq, Command command) {
  uint16_t flags = rq.circuit->headerFlags2;
  if (command == Command::Negotiate) flags &= ~flags2::kSignatures;

  md_end(rq.reply);
  // Both spans point into the old message. Empty ones also tell smb_rq_wend and smb_rq_bend that
  // no block was begun.
  rq.wordCount = rq.byteCount = {};
  mb_begin(rq.message);
  rq.header = mb_reserve(rq.message, header::kSize);
  std::ranges::copy(header::kProtocol, rq.header.begin());
  rq.header[header::kCommand] = uint8_t(command);
  rq.header[header::kFlags] = header::kCaselessNames;
  storeLittle<uint16_t>(&rq.header[header::kFlags2], flags);
  storeLittle<uint16_t>(&rq.header[header::kProcessId], kProcessId);
  storeLittle<uint16_t>(&rq.header[header::kMid], rq.mid);
}

void smb_rq_wbegin(smb_rq& rq) { rq.wordCount = beginBlock(rq, sizeof(uint8_t)); }

void smb_rq_wend(smb_rq& rq) {
  if (rq.wordCount.empty()) return debugPrint("!ERROR! %s: no wcount", __func__);
  const size_t size = blockSize(rq);
  if (size % 2 != 0) debugPrint("!ERROR! %s: odd word count", __func__);
  // The count is in 16-bit words: a block of 20 bytes gives 10.
  rq.wordCount[0] = uint8_t(size / 2);
}

void smb_rq_bbegin(smb_rq& rq) { rq.byteCount = beginBlock(rq, sizeof(uint16_t)); }

void smb_rq_bend(smb_rq& rq) {
  if (rq.byteCount.empty()) return debugPrint("!ERROR! %s: no bcount", __func__);
  size_t size = blockSize(rq);
  // A large read or write sends 0 here. For other commands the count is capped at kMaxCount.
  if (size > kMaxCount && mayExceedByteCount(rq)) size = 0;
  if (size > kMaxCount) debugPrint("!ERROR! %s: byte count too large (%ld)", __func__, size);
  storeLittle<uint16_t>(rq.byteCount.data(), uint16_t(std::min(size, kMaxCount)));
}

void putNoWords(smb_rq& rq) { mb_add_u8(rq.message, 0); }

void putNoBytes(smb_rq& rq) { mb_add_u16le(rq.message, 0); }

// A circuit time-out of zero equals kNoReply, so the reply is then not awaited.
Error smb_rq_run(smb_rq& rq) { return smb_rq_run_timed(rq, rq.circuit->timeout); }

Error smb_rq_run_timed(smb_rq& rq, std::chrono::seconds timeout) {
  // A failed request can still be on the queue, as an internal one is when its send failed.
  // smb_rq_release takes it off.
  if (const Error error = smb_iod_rq_enqueue(rq); failed(error)) return error;
  if (timeout != kNoReply) return smb_rq_readreply(rq);
  smb_iod_dequeue_rq(rq);
  return Error::None;
}

// A request that takes several replies calls this once for each of them.
Error smb_rq_readreply(smb_rq& rq) {
  if (const Error error = smb_iod_waitrq(rq); failed(error)) return error;
  std::array<uint8_t, header::kSize> bytes;
  // Consumes the header, so the reply then stands at its word count.
  if (const Error error = md_get_mem(rq.reply, bytes); failed(error)) return error;
  rq.replyHeader = readHeader(bytes);
  // Comes before the status is judged, so a reply that fails the check yields that error and not
  // the server's verdict.
  if (const Error error = smb_rq_verify(rq); failed(error)) return error;
  return judge(rq.replyHeader);
}

// The word count is consumed by the comparison. It is still unread if the run fails, which
// includes TooMuchData.
Error runExpecting(smb_rq& rq, uint8_t wordCount) {
  if (const Error error = smb_rq_run(rq); failed(error)) return error;
  return md_get_u8(rq.reply) == wordCount ? Error::None : Error::BadReply;
}

}  // namespace smb
