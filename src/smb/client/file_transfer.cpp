#include "smb/client/file_transfer.h"

#include <algorithm>
#include <limits>

#include "primitives/scope_exit.h"
#include "smb/client/request.h"

namespace smb {
namespace {

constexpr uint8_t kReadReplyWords = 5;
constexpr uint8_t kReadAndXReplyWords = 12;
constexpr uint8_t kWriteReplyWords = 1;
constexpr uint8_t kWriteAndXReplyWords = 6;

constexpr size_t kReservedInReadReply = 8;
constexpr uint8_t kDataBuffer = 0x01;

// Where the data of a READ_ANDX reply starts without padding, and that of a WRITE_ANDX with it.
constexpr size_t kReadDataOffset = 59;
constexpr uint16_t kWriteDataOffset = 64;
constexpr uint8_t kWritePad = 0xEE;

bool fitsCoreOffsets(const uio& transfer) {
  constexpr uint64_t kLastOffset = std::numeric_limits<uint32_t>::max();
  return uio_position(transfer) <= kLastOffset &&
         uio_remaining(transfer) <= kLastOffset - uio_position(transfer);
}

// The core read and write have the same words.
Error beginCoreRequest(smb_rq& rq, Command command, const Piece& piece) KF_REQUIRES(globalLock()) {
  if (const Error error = smb_rq_setup(rq, piece.share, command, piece.context); failed(error)) {
    return error;
  }
  smb_rq_wbegin(rq);
  mb_add_u16le(rq.message, piece.fileId);
  mb_add_u16le(rq.message, uint16_t(piece.length));
  mb_add_u32le(rq.message, uint32_t(uio_position(piece.transfer)));
  mb_add_u16le(rq.message, uint16_t(std::min(uio_remaining(piece.transfer), kMaxCount)));
  smb_rq_wend(rq);
  return Error::None;
}

// The words of both AndX commands start and end alike.
Error beginAndXWords(smb_rq& rq, Command command, const Piece& piece) KF_REQUIRES(globalLock()) {
  if (const Error error = smb_rq_setup(rq, piece.share, command, piece.context); failed(error)) {
    return error;
  }
  smb_rq_wbegin(rq);
  mb_put_mem(rq.message, kNoAndX);
  mb_add_u16le(rq.message, piece.fileId);
  mb_add_u32le(rq.message, uint32_t(uio_position(piece.transfer)));
  return Error::None;
}

void endAndXWords(smb_rq& rq, const Piece& piece) KF_REQUIRES(globalLock()) {
  mb_add_u32le(rq.message, uint32_t(uio_position(piece.transfer) >> 32));
  smb_rq_wend(rq);
}

Error checkCount(const md_chain& reply, const Piece& piece) {
  return piece.moved > piece.length ? Error::BadReply : reply.error;
}

Error takeData(md_chain& reply, Piece& piece) {
  if (const Error error = checkCount(reply, piece); failed(error)) return error;
  return md_get_uio(reply, piece.transfer, piece.moved);
}

Error smb_cmd_read_andx(Piece& piece) KF_REQUIRES(globalLock()) {
  smb_rq rq;
  if (const Error error = beginAndXWords(rq, Command::ReadAndX, piece); failed(error)) return error;
  mb_add_u16le(rq.message, uint16_t(piece.length));        // MaxCount
  mb_add_u16le(rq.message, uint16_t(piece.length));        // MinCount
  mb_add_u32le(rq.message, uint32_t(piece.length >> 16));  // MaxCountHigh
  mb_add_u16le(rq.message, uint16_t(piece.length));        // Remaining
  endAndXWords(rq, piece);
  putNoBytes(rq);
  if (const Error error = runExpecting(rq, kReadAndXReplyWords); failed(error)) return error;

  // Available, DataCompactionMode and a reserved word come before the length.
  skipBytes(rq.reply, kNoAndX.size() + 3 * sizeof(uint16_t));
  piece.moved = md_get_u16le(rq.reply);
  const size_t dataOffset = md_get_u16le(rq.reply);
  piece.moved += size_t{md_get_u16le(rq.reply)} << 16;
  skipBytes(rq.reply, kReservedInReadReply + sizeof(uint16_t));
  if (piece.moved > 0 && dataOffset > kReadDataOffset) {
    skipBytes(rq.reply, dataOffset - kReadDataOffset);
  }
  return takeData(rq.reply, piece);
}

Error coreRead(Piece& piece) KF_REQUIRES(globalLock()) {
  if (!fitsCoreOffsets(piece.transfer)) return Error::TooLarge;
  smb_rq rq;
  if (const Error error = beginCoreRequest(rq, Command::Read, piece); failed(error)) return error;
  putNoBytes(rq);
  if (const Error error = runExpecting(rq, kReadReplyWords); failed(error)) return error;

  piece.moved = md_get_u16le(rq.reply);
  skipBytes(rq.reply, kReservedInReadReply + sizeof(uint16_t) + sizeof kDataBuffer);
  if (md_get_u16le(rq.reply) != piece.moved) return Error::BadReply;
  return takeData(rq.reply, piece);
}

Error smb_cmd_write_andx(Piece& piece) KF_REQUIRES(globalLock()) {
  smb_rq rq;
  if (const Error error = beginAndXWords(rq, Command::WriteAndX, piece); failed(error)) {
    return error;
  }
  mb_add_u32le(rq.message, 0);  // Timeout
  mb_add_u16le(rq.message, 0);  // WriteMode
  mb_add_u16le(rq.message, 0);  // Remaining
  mb_add_u16le(rq.message, uint16_t(piece.length >> 16));
  mb_add_u16le(rq.message, uint16_t(piece.length));
  mb_add_u16le(rq.message, kWriteDataOffset);
  endAndXWords(rq, piece);
  smb_rq_bbegin(rq);
  mb_add_u8(rq.message, kWritePad);
  mb_add_uio(rq.message, piece.transfer, piece.length);
  smb_rq_bend(rq);
  if (const Error error = runExpecting(rq, kWriteAndXReplyWords); failed(error)) return error;

  skipBytes(rq.reply, kNoAndX.size());
  piece.moved = md_get_u16le(rq.reply);
  if (rq.circuit->server.can(capability::kLargeWrite)) {
    md_get_u16le(rq.reply);  // Available
    // No write needs more than one bit of CountHigh, and servers leave rubbish in the others.
    piece.moved += size_t(md_get_u16le(rq.reply) & 1) << 16;
  }
  return checkCount(rq.reply, piece);
}

Error coreWrite(Piece& piece) KF_REQUIRES(globalLock()) {
  if (!fitsCoreOffsets(piece.transfer)) return Error::TooLarge;
  smb_rq rq;
  if (const Error error = beginCoreRequest(rq, Command::Write, piece); failed(error)) return error;
  smb_rq_bbegin(rq);
  mb_add_u8(rq.message, kDataBuffer);
  mb_add_u16le(rq.message, uint16_t(piece.length));
  mb_add_uio(rq.message, piece.transfer, piece.length);
  smb_rq_bend(rq);
  if (const Error error = runExpecting(rq, kWriteReplyWords); failed(error)) return error;

  piece.moved = md_get_u16le(rq.reply);
  return checkCount(rq.reply, piece);
}

}  // namespace

Error smb_cmd_read(Piece& piece) {
  const Circuit& circuit = piece.share.circuit();
  piece.length = std::min(piece.length, circuit.readMax);
  const bool hasAndX = circuit.server.can(capability::kLargeFiles | capability::kLargeRead);
  return hasAndX ? smb_cmd_read_andx(piece) : coreRead(piece);
}

Error smb_cmd_write(Piece& piece) {
  const Circuit& circuit = piece.share.circuit();
  piece.length = std::min(piece.length, circuit.writeMax);
  const bool hasAndX = circuit.server.can(capability::kLargeFiles | capability::kLargeWrite);
  return hasAndX && piece.length > 0 ? smb_cmd_write_andx(piece) : coreWrite(piece);
}

Error smb_read_transfer(Share& share, uint16_t fileId, uio& transfer, const Context& context) {
  while (const size_t remaining = uio_remaining(transfer)) {
    Piece piece{share, fileId, transfer, context, remaining};
    const Error error = smb_cmd_read(piece);
    if (failed(error) || piece.moved < piece.length) return error;
  }
  return Error::None;
}

Error smb_write_transfer(Share& share, uint16_t fileId, uio& transfer, const Context& context) {
  uio before = transfer;
  primitives::ScopeExit restore([&] { transfer = std::move(before); });
  while (const size_t remaining = uio_remaining(transfer)) {
    Piece piece{share, fileId, transfer, context, remaining};
    if (const Error error = smb_cmd_write(piece); failed(error)) return error;
    if (piece.moved < piece.length) return Error::Io;
  }
  restore.dismiss();
  return Error::None;
}

}  // namespace smb
