#pragma once

#include "crypto/core/number/bignum.h"

namespace crypto {

struct RsaKey {
  PAXE_BigNum n, e, d;
};

// A key whose n has 8k or 8k - 1 bits. A zero `e` asks for a random one of up to 8k - 8 bits; any
// other must be odd and have fewer than 8k bits.
Error generateRsaKey(RsaKey& key, size_t k, const PAXE_BigNum& e);

}  // namespace crypto
