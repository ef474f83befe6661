/*
 * Carries a caller's record to the server and the answer back into the same record. A simple
 * request or a transaction is built from the caller's memory and run, its status is stored whether
 * or not the run succeeded, and the reply is copied once its size was held against the caller's
 * room. Negotiation reports on the circuit it obtained, and file transfers work through a uio over
 * the caller's buffer.
 */
#include "smb/client/device_requests.h"

#include <algorithm>

#include "smb/client/caller_memory.h"
#include "smb/client/connections.h"
#include "smb/client/file_transfer.h"
#include "smb/client/transaction.h"
#include "smb/client/wire_text.h"

namespace smb {
namespace {

void smb_copy_principal_user(const Circuit& circuit, std::span<char> destination)
    KF_REQUIRES(globalLock()) {
  const std::string_view principal = circuit.credentials.clientPrincipal;
  // A principal user@REALM gives user. Without an '@' find returns npos, and substr takes the
  // whole principal.
  if (!principal.empty()) smb_bounded_copy(destination, principal.substr(0, principal.find('@')));
}

bool isReserved(Command command) {
  // Both ranges rest on the numeric order of the commands. In SMB's numbering the second also
  // takes in negotiate, session setup and logoff, which would alter a session that the client
  // manages.
  return (command >= Command::CloseAndTreeDisconnect &&
          command <= Command::Transaction2Secondary) ||
         (command >= Command::TreeConnect && command <= Command::TreeConnectAndX);
}

// With a size of 0 nothing can be missing, so a record with no bytes to send may leave the address
// null.
bool isMissing(Address& address, size_t size) { return callerMemory(address, size).size() != size; }

void reportStatus(const ReplyHeader& reply, auto& record) {
  record.replyFlags2 = reply.flags2;
  // Only one form is written; the other keeps what the caller left there, so replyFlags2 has to be
  // read first.
  if (reply.flags2 & flags2::kNtStatus) {
    record.ntStatus = reply.status;
  } else {
    record.errorClass = uint8_t(reply.dosError.errorClass);
    record.errorCode = reply.dosError.code;
  }
}

Error copyReply(md_chain& reply, SimpleRequestRecord& record) {
  const auto buffer = callerMemory(record.replyBuffer, record.replyBufferSize);
  record.replyWordCount = md_get_u8(reply);
  const size_t wordsSize = record.replyWordCount * sizeof(uint16_t);
  if (wordsSize > buffer.size()) return Error::BadReply;
  // The chain keeps a failure, which the copy of the bytes returns.
  static_cast<void>(md_copy_user_mem(reply, buffer.first(wordsSize)));

  const uint16_t byteCount = md_get_u16le(reply);
  // With room for 10 bytes, 3 words take 6, so 4 bytes fit and 5 give BadReply, by which time the
  // words have already been copied.
  if (wordsSize + byteCount > buffer.size()) return Error::BadReply;
  record.replyByteCount = byteCount;
  return md_copy_user_mem(reply, buffer.subspan(wordsSize, byteCount));
}

Error copyBlock(Packet block, Address& address, uint16_t& limit) {
  const auto buffer = callerMemory(address, limit);
  const size_t length = mbuf_packet_length(block.get());
  if (length > buffer.size()) return Error::MessageTooLong;
  // The length fits 16 bits, as it is at most the old limit. After MessageTooLong the limit still
  // holds the caller's room.
  limit = uint16_t(length);
  md_chain chain;
  md_begin(chain, std::move(block));
  return md_copy_user_mem(chain, buffer.first(length));
}

}  // namespace

Error smb_devreq_negotiate(NegotiateRecord& record, const Context& context, Circuit*& circuit,
                           ConnectOptions& options) KF_REQUIRES(globalLock()) {
  // Cleared first, as the caller may pass in a record from an earlier call, and the bit is tested
  // below as a result.
  record.options &= ~NegotiateRecord::kReused;
  if (const Error error = smb_sm_connect(record, context, circuit, options); failed(error)) {
    return error;
  }

  record.serverCapabilities = circuit->server.capabilities;
  record.circuitFlags = circuit->flags;
  if (record.options & NegotiateRecord::kReused) {
    smb_bounded_copy(record.userName, circuit->credentials.userName);
    smb_copy_principal_user(*circuit, record.clientPrincipalUser);
  }
  const std::string& principal = circuit->server.principal;
  // Principals of up to 1023 characters pass. A longer one is left out rather than cut, since a
  // shortened one would name something else.
  if (circuit->has(circuit_flag::kKerberosOffered) && !principal.empty() &&
      principal.size() + 1 < sizeof record.serverPrincipal) {
    smb_bounded_copy(record.serverPrincipal, principal);
  }
  return Error::None;
}

Error smb_devreq_simple(SimpleRequestRecord& record, Share& share, const Context& context) {
  const auto command = Command(record.command);
  if (isReserved(command)) return Error::NotPermitted;
  if (isMissing(record.words, record.wordCount) || isMissing(record.bytes, record.byteCount)) {
    return Error::BadAddress;
  }
  smb_rq rq;
  if (const Error error = smb_rq_setup(rq, share, command, context); failed(error)) return error;
  smb_rq_wbegin(rq);
  mb_add_user_mem(rq.message, callerMemory(record.words, record.wordCount * sizeof(uint16_t)));
  smb_rq_wend(rq);
  smb_rq_bbegin(rq);
  mb_add_user_mem(rq.message, callerMemory(record.bytes, record.byteCount));
  smb_rq_bend(rq);

  const Error error = smb_rq_run(rq);
  reportStatus(rq.replyHeader, record);
  return failed(error) ? error : copyReply(rq.reply, record);
}

Error smb_devreq_t2(Share& share, TransactionRecord& record, const Context& context) {
  // Must precede first(), which is undefined for a count above the three words of setup.
  if (record.setupCount > std::size(record.setup)) return Error::InvalidArgument;
  if (isMissing(record.parameters, record.parameterCount) ||
      isMissing(record.data, record.dataCount)) {
    return Error::BadAddress;
  }
  smb_trans transaction;
  const auto setup = std::span(record.setup).first(record.setupCount);
  if (const Error error = smb_t2_setup(transaction, share, setup, context); failed(error)) {
    return error;
  }
  const auto name = smb_dup_memory(callerMemory(record.name, record.nameLength));
  if (!name) return Error::OutOfMemory;
  if (!name->empty()) transaction.name = textIn(*name);
  transaction.parameters = callerMemory(record.parameters, record.parameterCount);
  transaction.data = callerMemory(record.data, record.dataCount);
  transaction.maxParameterCount = record.parameterLimit;
  transaction.maxDataCount = record.dataLimit;

  const Error result = smb_t2_run(transaction);
  reportStatus(transaction.replyHeader, record);
  // TooMuchData goes on to the copies and is returned after them, unless a copy fails, whose error
  // then wins.
  if (failed(result) && result != Error::TooMuchData) return result;
  Error error = copyBlock(std::move(transaction.replyParameters), record.replyParameters,
                          record.parameterLimit);
  if (!failed(error)) {
    error = copyBlock(std::move(transaction.replyData), record.replyData, record.dataLimit);
  }
  return failed(error) ? error : result;
}

Error transferFileData(Share& share, TransferRecord& record, Direction direction,
                       const Context& context) {
  if (isMissing(record.buffer, record.count)) return Error::BadAddress;
  uio transfer = uio_new(record.offset, direction);
  uio_add_segment(transfer, callerMemory(record.buffer, record.count));
  const auto move = direction == Direction::Read ? smb_read_transfer : smb_write_transfer;
  const Error error = orOutOfMemory([&] { return move(share, record.fileId, transfer, context); });
  // Runs after a failed move too: of 1000 bytes asked for with 300 left over, count becomes 700.
  record.count -= uint32_t(uio_remaining(transfer));
  return error;
}

}  // namespace smb
