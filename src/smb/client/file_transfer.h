// Reads and writes of any length, in as many requests as the server needs. One that has no large
// files answers TooLarge beyond 4 GiB.
#pragma once

#include <cstdint>

#include "smb/client/circuit.h"
#include "smb/port/uio.h"

namespace smb {

// A short read is the end of the file, and no failure.
Error smb_read_transfer(Share& share, uint16_t fileId, uio& transfer, const Context& context);

// A short write is Io. Any failure leaves the transfer as it was, whatever has reached the file.
Error smb_write_transfer(Share& share, uint16_t fileId, uio& transfer, const Context& context);

}  // namespace smb
