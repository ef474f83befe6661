// The commands that open and close a circuit's session. Only its I/O thread sends them: any
// context but that thread's gives InvalidArgument.
#pragma once

#include "smb/client/circuit.h"

namespace smb {

// Learns the server's facts, and derives the circuit's flags and limits from them. NotSupported for
// a server that lacks the dialect, or that comes back from a reconnect with another character set.
// Only a reconnect has no `caller`.
Error smb_smb_negotiate(Circuit& circuit, const Context& context, const Context* caller)
    KF_REQUIRES(globalLock());

// Logs on with the circuit's credentials. A failure leaves no signing key.
Error smb_smb_ssnsetup(Circuit& circuit, const Context& context) KF_REQUIRES(globalLock());

// Logs off, if the circuit has a user id.
Error smb_smb_ssnclose(Circuit& circuit, const Context& context) KF_REQUIRES(globalLock());

}  // namespace smb
