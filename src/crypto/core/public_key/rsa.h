// The slots of RSA, for a modulus of k bytes. The padding is set together with the key.
//
// Anything longer than k, and a value that is not below n, is answered with PAXE_ERR_TOO_LONG; a
// padding that the operation has no use for, or a key that lacks its exponent, with
// PAXE_ERR_INVALID. Generated keys are written as k bytes each. Ciphertexts, signatures and what is
// decrypted without padding have no leading zero bytes; an output must hold k. Padded signatures
// cover the first 20 bytes of a digest. Verify answers PAXE_OK for a wrong signature and tells so
// in the verdict.
#pragma once

#include "crypto/core/container.h"

namespace crypto {

// `modulusBits` is a multiple of 512, up to 3072.
void PAXE_RSA_CreateContext(VaultworkContainer& container, size_t modulusBits);

}  // namespace crypto
