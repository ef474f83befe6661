// The three messages of NTLMSSP (MS-NLMP), each in its SPNEGO token. There is no key exchange.
#pragma once

#include "smb/client/circuit.h"

namespace smb {

Bytes create_ntlmssp_negotiate_message(const Circuit& circuit) KF_REQUIRES(globalLock());

// Gives the circuit its challenge, and perhaps a domain and the guest flag. BadReply for a token
// that is malformed or of the wrong character set.
Error parse_ntlmssp_negotiate_challenge(Circuit& circuit, ByteView token, Bytes& targetInformation)
    KF_REQUIRES(globalLock());

// Also makes the circuit's signing key.
Error create_ntlmssp_negotiate_auth(Circuit& circuit, ByteView targetInformation, Bytes& token)
    KF_REQUIRES(globalLock());

// Authentication when the server's last token says anything but that the logon is complete.
Error parse_ntlmssp_negotiate_auth_response(ByteView token);

}  // namespace smb
