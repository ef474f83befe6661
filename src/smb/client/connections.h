// Finds, shares and creates circuits and their shares.
#pragma once

#include <cstdint>

#include "smb/client/circuit.h"

namespace smb {

void smb_sm_start() KF_REQUIRES(globalLock());

// Busy while any circuit exists.
Error smb_sm_done() KF_REQUIRES(globalLock());

// Sleeps until a circuit has ended, unless there is none.
void awaitEndOfCircuit() KF_REQUIRES(globalLock());

// Hands the caller one use of a circuit. That is one with a session to the same address, of the
// same owner and user, if there is one, which the record's options then say; and else a new one,
// with which it negotiates.
Error smb_sm_connect(NegotiateRecord& record, const Context& context, Circuit*& circuit,
                     ConnectOptions& options) KF_REQUIRES(globalLock());

// On a circuit that has a session it sends nothing, and only compares the credentials given. After
// a failure it may be called again; while one is under way it answers InvalidArgument.
Error smb_sm_ssnsetup(Circuit& circuit, const SessionSetupRecord& record, const Context& context)
    KF_REQUIRES(globalLock());

// Hands the caller one use of the share of that name, which it connects unless the circuit has.
Error smb_sm_tcon(Circuit& circuit, const TreeRecord& record, Share*& share, const Context& context)
    KF_REQUIRES(globalLock());

// Takes a use of the circuit, or answers Busy when it is gone.
Error smb_sm_check_circuit(Circuit& circuit) KF_REQUIRES(globalLock());

// Drops a use on a thread of its own. That is how the I/O thread does it, since the last use waits
// for the I/O thread to end.
void smb_vc_reconnect_rel(Circuit& circuit) KF_REQUIRES(globalLock());

// Forgets what belonged to the connection that broke.
void smb_circuit_prepare_reconnect(Circuit& circuit) KF_REQUIRES(globalLock());

// A multiplex id that no request has. It is in the circuit's midsInUse until it is erased there.
uint16_t smb_circuit_next_mid(Circuit& circuit) KF_REQUIRES(globalLock());

}  // namespace smb
