// Message signing, which the client does only where the server requires it.
#pragma once

#include "smb/client/password_hashes.h"
#include "smb/client/request.h"

namespace smb {

// Each makes the key of a circuit that signs, and starts its sequence numbers at 0. NTLMSSP passes
// no response.
void smb_signing_key_v1(Circuit& circuit, const SecretHash& ntHash, ByteView response = {})
    KF_REQUIRES(globalLock());
void smb_signing_key_v2(Circuit& circuit, const SecretHash& ntlmV2Hash, const Hash& proof)
    KF_REQUIRES(globalLock());

void smb_signing_forget(Circuit& circuit) KF_REQUIRES(globalLock());

// Takes the next two sequence numbers, for the message and for its replies.
void smb_sign_request(smb_rq& rq) KF_REQUIRES(globalLock());

// Authentication when the request was signed and the reply in hand has the wrong signature.
Error smb_rq_verify(const smb_rq& rq) KF_REQUIRES(globalLock());

}  // namespace smb
