// Multiples of affine points. The time that they take depends on the scalar's digits.
#pragma once

#include "crypto/core/public_key/ec_context.h"

namespace crypto {

// How to get from the point at infinity to k·P: a zero doubles, an odd digit d adds d·P.
struct Recoding {
  SecretArray<int8_t, 320> steps;
  size_t stepCount = 0;
  size_t doublingCount = 0;
};

// With digits below 2 to the power of `windowBits`, which is at most 7. PAXE_ERR_INVALID for a
// negative k; PAXE_ERR_CAPACITY when the steps do not fit, as they do up to 192 bits.
Error PAXE_EC_Recode(Recoding& recoding, const PAXE_BigNum& k, size_t windowBits);

// k·P, and k1·P1 + k2·P2. The point at infinity comes with PAXE_ERR_INFINITY. A negative scalar or
// coordinate is PAXE_ERR_INVALID to the first and PAXE_ERR_FAILED to the second.
Error PAXE_EC_ScalarMul(const PAXE_ECContext& context, PAXE_ECPoint& r, const PAXE_ECPoint& p,
                        const PAXE_BigNum& k);
Error PAXE_EC_DoubleScalarMul(const PAXE_ECContext& context, PAXE_ECPoint& r, const PAXE_BigNum& k1,
                              const PAXE_ECPoint& p1, const PAXE_BigNum& k2,
                              const PAXE_ECPoint& p2);

}  // namespace crypto
