#include "smb/client/transaction.h"

#include <algorithm>

#include "smb/client/request_queue.h"
#include "smb/client/wire_text.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

constexpr size_t kAlignment = 4;
constexpr size_t kMaxNameLength = 1024;
constexpr uint8_t kReplyWords = 10;

// The parameters or the data on their way out.
struct Outgoing {
  ByteView bytes;
  size_t sent = 0;

  // Reserves the words that tell of the block's next piece.
  void reserveWords(mb_chain& message) {
    countAndOffset = mb_reserve(message, 2 * sizeof(uint16_t));
  }

  // Puts as much as fits before `limit`, aligned.
  void putPiece(mb_chain& message, size_t limit) {
    const size_t offset = (message.length + kAlignment - 1) / kAlignment * kAlignment;
    const size_t count = std::min(bytes.size() - sent, limit - std::min(limit, offset));
    if (count > 0) padTo(message, kAlignment);
    primitives::storeLittle<uint16_t>(&countAndOffset[0], uint16_t(count));
    primitives::storeLittle<uint16_t>(&countAndOffset[2], uint16_t(message.length));
    mb_put_mem(message, bytes.subspan(sent, count));
    sent += count;
  }

  bool isDone() const { return sent == bytes.size(); }

  std::span<uint8_t> countAndOffset;
};

struct Payload {
  Outgoing parameters;
  Outgoing data;

  size_t sent() const { return parameters.sent + data.sent; }
  bool isDone() const { return parameters.isDone() && data.isDone(); }
};

// The parameters or the data on their way in.
struct Incoming {
  Packet& bytes;
  size_t total = kMaxCount;
  size_t received = 0;

  // Of the piece in hand.
  size_t count = 0;
  size_t offset = 0;

  // A later piece may lower the total.
  void readTotal(md_chain& reply) { total = std::min<size_t>(total, md_get_u16le(reply)); }

  // False when the piece is not the next in order.
  bool readPlace(md_chain& reply) {
    count = md_get_u16le(reply);
    offset = md_get_u16le(reply);
    return md_get_u16le(reply) == received || count == 0;
  }

  // Cuts the piece, and all behind it, off the packet.
  Error takePiece(mbuf& packet) {
    if (count == 0) return Error::None;
    Packet piece = mbuf_split_at(packet, offset);
    if (!piece) return Error::BadReply;
    const size_t length = mbuf_packet_length(piece.get());
    if (length < count || length > kMaxCount) return Error::InvalidArgument;
    mbuf_trim(*piece, -ptrdiff_t(length - count));
    // A piece that was split off heads no queue, so that it can always be appended.
    static_cast<void>(mbuf_append_chain(bytes, std::move(piece)));
    received += count;
    return Error::None;
  }

  bool isDone() const { return received >= total; }
};

void putTotals(mb_chain& message, const Payload& payload) {
  mb_add_u16le(message, uint16_t(payload.parameters.bytes.size()));
  mb_add_u16le(message, uint16_t(payload.data.bytes.size()));
}

// Ends the byte block with as much of the payload as fits. Data follows the last parameter.
Error putPayload(smb_rq& rq, Payload& payload) KF_REQUIRES(globalLock()) {
  const size_t limit = std::min(rq.circuit->transmitMax, kMaxCount);
  const size_t sentBefore = payload.sent();
  padTo(rq.message, kAlignment);
  payload.parameters.putPiece(rq.message, limit);
  payload.data.putPiece(rq.message, limit);
  smb_rq_bend(rq);
  const bool isStuck = payload.sent() == sentBefore && !payload.isDone();
  return isStuck || rq.message.length > limit ? Error::InvalidArgument : Error::None;
}

Error buildPrimary(smb_rq& rq, const smb_trans& transaction, Payload& payload)
    KF_REQUIRES(globalLock()) {
  // A reserved byte, Flags, Timeout and a reserved word.
  constexpr size_t kZeroFields = 9;
  mb_chain& message = smb_rq_buildchain(rq);
  smb_rq_wbegin(rq);
  putTotals(message, payload);
  mb_add_u16le(message, transaction.maxParameterCount);
  mb_add_u16le(message, transaction.maxDataCount);
  mb_add_u8(message, transaction.maxSetupCount);
  mb_reserve(message, kZeroFields);
  payload.parameters.reserveWords(message);
  payload.data.reserveWords(message);
  mb_add_u8(message, uint8_t(transaction.setup.size()));
  mb_add_u8(message, 0);
  for (const uint16_t word : transaction.setup) mb_add_u16le(message, word);
  smb_rq_wend(rq);

  smb_rq_bbegin(rq);
  if (transaction.name) {
    const std::string_view name = transaction.name->substr(0, kMaxNameLength);
    if (const Error error = smb_put_dstring(message, rq.circuit->charset(), name); failed(error)) {
      return error;
    }
  } else {
    mb_add_u8(message, 0);
  }
  return putPayload(rq, payload);
}

Error buildSecondary(smb_rq& rq, uint16_t fileId, Payload& payload) KF_REQUIRES(globalLock()) {
  const bool isNamed = rq.command == Command::Transaction;
  smb_rq_begin(rq, isNamed ? Command::TransactionSecondary : Command::Transaction2Secondary);
  smb_rq_wbegin(rq);
  putTotals(rq.message, payload);
  for (Outgoing* block : {&payload.parameters, &payload.data}) {
    block->reserveWords(rq.message);
    mb_add_u16le(rq.message, uint16_t(block->sent));
  }
  if (!isNamed) mb_add_u16le(rq.message, fileId);
  smb_rq_wend(rq);

  smb_rq_bbegin(rq);
  mb_add_u8(rq.message, 0);
  return putPayload(rq, payload);
}

// A server that answers before the last secondary has refused the transaction, and gets no more.
Error sendSecondaries(smb_rq& rq, smb_trans& transaction, Payload& payload)
    KF_REQUIRES(globalLock()) {
  if (const Error error = smb_rq_readreply(rq); failed(error)) {
    transaction.replyHeader = rq.replyHeader;
    return error;
  }
  // The next reply may not have come yet. The read of it waits.
  static_cast<void>(md_advance_record(rq.reply));
  while (!payload.isDone() && !hasNews(rq)) {
    const Error error = buildSecondary(rq, transaction.fileId, payload);
    if (failed(error)) return error;
    sendAgain(rq);
  }
  return Error::None;
}

Error readPiece(md_chain& reply, Incoming& parameters, Incoming& data) {
  const uint8_t wordCount = md_get_u8(reply);
  if (!failed(reply.error) && wordCount < kReplyWords) return Error::NoEntry;
  parameters.readTotal(reply);
  data.readTotal(reply);
  md_get_u16le(reply);
  const bool parametersInOrder = parameters.readPlace(reply);
  const bool dataInOrder = data.readPlace(reply);
  const uint8_t setupCount = md_get_u8(reply);
  // A reserved byte, the setup words and the byte count.
  skipBytes(reply, 1 + 2 * setupCount + 2);
  if (failed(reply.error)) return reply.error;

  if (!parametersInOrder) {
    debugPrint("!ERROR! %s: Can't handle misordered parameters %d:%d", "smb_t2_reply",
               parameters.offset, parameters.received);
    return Error::InvalidArgument;
  }
  if (!dataInOrder) {
    debugPrint("!ERROR! %s: Can't handle misordered data", "smb_t2_reply");
    return Error::InvalidArgument;
  }
  const Error error = data.takePiece(*reply.head);
  return failed(error) ? error : parameters.takePiece(*reply.head);
}

// A server's own error may have the number of "there is more".
bool endsTransaction(Error error, const ReplyHeader& reply) {
  return failed(error) && !(error == Error::TooMuchData && reply.moreData);
}

Error smb_t2_reply(smb_rq& rq, smb_trans& transaction) KF_REQUIRES(globalLock()) {
  Incoming parameters{transaction.replyParameters};
  Incoming data{transaction.replyData};
  md_chain& reply = smb_rq_replychain(rq);
  Error result = Error::None;
  for (bool isFirst = true; !parameters.isDone() || !data.isDone(); isFirst = false) {
    const Error verdict = smb_rq_readreply(rq);
    if (isFirst || failed(verdict) || rq.replyHeader.moreData) {
      transaction.replyHeader = rq.replyHeader;
    }
    if (endsTransaction(verdict, rq.replyHeader)) return verdict;
    if (failed(verdict)) result = verdict;
    if (const Error error = readPiece(reply, parameters, data); failed(error)) return error;
    // The next piece may not have come yet. The read of it waits.
    static_cast<void>(md_advance_record(reply));
  }
  return result;
}

}  // namespace

Error smb_t2_setup(smb_trans& transaction, ConnectionObject& source,
                   std::span<const uint16_t> setup, const Context& context) {
  transaction = {.source = &source, .context = &context, .setup = setup};
  Circuit* circuit = nullptr;
  Share* share = nullptr;
  return smb_rq_getenv(source, circuit, share);
}

Error smb_t2_run(smb_trans& transaction) {
  if (transaction.parameters.size() > kMaxCount || transaction.data.size() > kMaxCount) {
    return Error::InvalidArgument;
  }
  const Command command = transaction.name ? Command::Transaction : Command::Transaction2;
  std::unique_ptr<smb_rq> rq;
  Error error = smb_rq_create(*transaction.source, command, *transaction.context, rq);
  if (failed(error)) return error;
  rq->takesSeveralReplies = true;

  Payload payload{{transaction.parameters}, {transaction.data}};
  error = buildPrimary(*rq, transaction, payload);
  if (!failed(error)) error = smb_iod_rq_enqueue(*rq);
  if (!failed(error) && !payload.isDone()) error = sendSecondaries(*rq, transaction, payload);
  if (!failed(error)) error = smb_t2_reply(*rq, transaction);
  if (endsTransaction(error, transaction.replyHeader)) smb_t2_release(transaction);
  return error;
}

void smb_t2_release(smb_trans& transaction) {
  transaction.replyParameters.reset();
  transaction.replyData.reset();
}

}  // namespace smb
