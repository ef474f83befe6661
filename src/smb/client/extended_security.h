// The logon to a server with extended security: NTLMSSP in SPNEGO. Kerberos is recognised in the
// server's offer, but a logon that asks for it fails.
#pragma once

#include "smb/client/circuit.h"

namespace smb {

// Reads the server's GUID and offer from the negotiate reply. Only a circuit's first one counts,
// and that gives BrokenPipe without a caller.
Error smb_gss_take_server_blob(Circuit& circuit, const Context* caller, ByteView blob)
    KF_REQUIRES(globalLock());

// Authentication also for a token that cannot be read or made, and for a guest's session where a
// password was given. The server's errors are passed on.
Error smb_gss_ssnsetup(Circuit& circuit) KF_REQUIRES(globalLock());

}  // namespace smb
