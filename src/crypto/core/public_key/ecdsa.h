// ECDSA (FIPS 186, SEC 1), with signatures as dsa_signature.h describes them.
#pragma once

#include "crypto/core/public_key/ec_context.h"

namespace crypto {

Error PAXE_ECDSA_Sign(const PAXE_ECContext& context, ByteView digest, uint8_t* signature);

// PAXE_ERR_VERIFY for a wrong signature, PAXE_ERR_INVALID for a malformed one.
Error PAXE_ECDSA_Verify(const PAXE_ECContext& context, ByteView digest, ByteView signature);

// Unlike those of RSA and DSA, the verify slot reports a wrong signature in its answer too.
void installEcdsa(VaultworkContainer& container);

}  // namespace crypto
