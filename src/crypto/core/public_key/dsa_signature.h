// What DSA and ECDSA have in common: all the arithmetic modulo the order of their group. A
// signature is r and s of kScalarSize bytes each, and no more of a digest than that counts.
#pragma once

#include <functional>

#include "crypto/core/number/random_number.h"

namespace crypto {

inline constexpr size_t kDsaSignatureSize = 2 * kScalarSize;

// The number that stands for an element of the group: for the generator to the power k, and for
// the generator to the power u1 times the public key to the power u2.
using Commitment = std::function<Error(PAXE_BigNum& value, const PAXE_BigNum& k)>;
using Combination =
    std::function<Error(PAXE_BigNum& value, const PAXE_BigNum& u1, const PAXE_BigNum& u2)>;

// Writes nothing when it fails. PAXE_ERR_INVALID without a private key.
Error makeDsaSignature(const PAXE_BigNum& order, const PAXE_BigNum& privateKey,
                       const Commitment& commit, ByteView digest, uint8_t* signature);

// PAXE_ERR_VERIFY for a wrong signature, PAXE_ERR_INVALID for one of the wrong size, and
// `outOfRange` unless r and s lie from 1 to order - 1.
Error checkDsaSignature(const PAXE_BigNum& order, const Combination& combine, ByteView digest,
                        ByteView signature, Error outOfRange);

}  // namespace crypto
