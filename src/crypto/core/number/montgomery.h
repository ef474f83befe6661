// Montgomery's multiplication modulo an odd n, which needs no division, and the powers built on it.
// R is 2 to the power of the bits in n's limbs.
#pragma once

#include "crypto/core/number/bignum.h"

namespace crypto {

struct PAXE_MontCtx {
  PAXE_BigNum N;
  PAXE_BigNum R2;    // R² mod n
  Limb n0prime = 0;  // -1/n mod 2³²
};

// PAXE_ERR_INVALID for zero, PAXE_ERR_NO_INVERSE for another even n.
Error PAXE_BN_MontSetup(PAXE_MontCtx& context, const PAXE_BigNum& n);

// t / R mod n, for 0 <= t < n · R.
Error PAXE_BN_MontReduce(PAXE_BigNum& r, const PAXE_BigNum& t, const PAXE_MontCtx& context);

// a · b / R mod n.
Error PAXE_BN_MontMul(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                      const PAXE_MontCtx& context);

// The time that it takes depends on the exponent's bits.
Error PAXE_BN_ModExp(PAXE_BigNum& r, const PAXE_BigNum& base, const PAXE_BigNum& exponent,
                     const PAXE_BigNum& n);

}  // namespace crypto
