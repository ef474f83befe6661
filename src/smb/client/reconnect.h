// Rebuilds a broken connection in place, on the I/O thread: the same circuit and shares, but a new
// connection, session and tree ids.
#pragma once

#include <cstddef>

#include "smb/client/circuit.h"

namespace smb {

// Tries until the circuit's reconnect time-out is over, and for as long as a share is in use. The
// thread is then active again, or dead.
void smb_iod_reconnect(IoThread& io) KF_REQUIRES(globalLock());

// Interrupted when nobody wants the connect that is under way any more. In a reconnect it also ends
// the requests that have expired.
Error smb_iod_should_give_up(Circuit& circuit) KF_REQUIRES(globalLock());

size_t smb_circuit_busy_shares(const Circuit& circuit) KF_REQUIRES(globalLock());

}  // namespace smb
