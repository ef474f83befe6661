// Reads and writes of any length, in as many requests as the server needs. One that has no large
// files answers TooLarge beyond 4 GiB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "smb/client/circuit.h"
#include "smb/port/uio.h"

namespace smb {

// One request's part of a transfer.
struct Piece {
  Share& share;
  uint16_t fileId;
  uio& transfer;
  const Context& context;
  size_t length;  // to ask for; it is lowered to what one request carries
  size_t moved = 0;
};

Error smb_cmd_read(Piece& piece) KF_REQUIRES(globalLock());

// A write of no bytes makes the file end at the transfer's position.
Error smb_cmd_write(Piece& piece) KF_REQUIRES(globalLock());

// A short read is the end of the file, and no failure.
Error smb_read_transfer(Share& share, uint16_t fileId, uio& transfer, const Context& context)
    KF_REQUIRES(globalLock());

// A short write is Io. Any failure leaves the transfer as it was, whatever has reached the file.
// Nothing is sent for an empty transfer.
Error smb_write_transfer(Share& share, uint16_t fileId, uio& transfer, const Context& context)
    KF_REQUIRES(globalLock());

}  // namespace smb
