#pragma once

#include "crypto/core/number/bignum.h"

namespace crypto {

// The prime p, a prime q of 160 bits that divides p - 1, and g of order q modulo p.
struct DsaParameters {
  PAXE_BigNum p, q, g;
};

// In the manner of FIPS 186-2, appendix 2, but the seed steps differently and is not handed out, so
// the result cannot be validated from it. `bits`, the size of p, is a multiple of 64 up to 1024.
Error generateDsaParameters(DsaParameters& parameters, size_t bits);

}  // namespace crypto
