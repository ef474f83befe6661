// Start and stop of the layer under the client. Both take the global lock themselves, and do
// nothing when there is nothing to do.
#pragma once

#include <cstdint>
#include <span>

#include "smb/port/error.h"

namespace smb {

// A failure leaves nothing behind.
Error smbp_init();

// Returns when every thread of the client has ended.
void smbp_cleanup();

// Random bytes fit for keys; Io when the system has none to give.
Error smbp_read_random(std::span<uint8_t> buffer);

}  // namespace smb
