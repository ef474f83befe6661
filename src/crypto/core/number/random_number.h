// Random numbers of many limbs. PAXE_ERR_FAILED when the system's source fails.
#pragma once

#include "crypto/core/number/bignum.h"
#include "crypto/core/random.h"

namespace crypto {

// Below 2 to the power of `bits`, straight from the system's source.
Error PAXE_BN_Random(PAXE_BigNum& r, size_t bits);

// The same from the block generator.
Error drawNumber(PAXE_BigNum& r, RandomState& state, size_t bits);

// The width of the private keys and nonces of DSA and the curves, and of the fields that hold them.
inline constexpr size_t kScalarSize = 20;

// From 1 to limit - 1, and no wider than kScalarSize. PAXE_ERR_INVALID when there is no such
// number.
Error drawScalar(PAXE_BigNum& r, RandomState& state, const PAXE_BigNum& limit);

inline bool isScalarOf(const PAXE_BigNum& a, const PAXE_BigNum& order) {
  return a > PAXE_BN_ZERO && a < order;
}

}  // namespace crypto
