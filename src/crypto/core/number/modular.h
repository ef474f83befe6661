// Arithmetic modulo a positive m, on operands that are not negative and may exceed m. A zero
// modulus is answered with PAXE_ERR_INVALID.
#pragma once

#include "crypto/core/number/bignum.h"

namespace crypto {

Error PAXE_BN_Mod(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& m);
Error PAXE_BN_ModAdd(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                     const PAXE_BigNum& m);
Error PAXE_BN_ModSub(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                     const PAXE_BigNum& m);

// Also takes negative factors, and gives the remainder the sign of their product.
Error PAXE_BN_ModMul(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                     const PAXE_BigNum& m);

// Leaves zero after PAXE_ERR_NO_INVERSE. PAXE_ERR_NEGATIVE for a negative a.
Error PAXE_BN_ModInverse(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& m);

// Only tells whether a and b are coprime: PAXE_OK if so, else PAXE_ERR_FAILED.
Error PAXE_BN_Gcd(const PAXE_BigNum& a, const PAXE_BigNum& b);

}  // namespace crypto
