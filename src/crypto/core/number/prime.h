#pragma once

#include "crypto/core/number/bignum.h"

namespace crypto {

// Trial division, then so many rounds of Miller and Rabin's test. PAXE_ERR_INVALID for a number
// that fails; any other error says nothing about it. Meant for candidates of many bits: a prime of
// one limb may fail.
Error PAXE_BN_IsProbablePrime(const PAXE_BigNum& n, size_t rounds);

}  // namespace crypto
