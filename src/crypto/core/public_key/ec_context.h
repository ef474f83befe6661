// What the ECDH and ECDSA containers have in common: a curve, a key pair, and the slots that set
// them. The curve comes first. Keys leave in fields of kScalarSize, which only secp160r1 fits.
#pragma once

#include "crypto/core/container.h"
#include "crypto/core/number/random_number.h"
#include "crypto/core/public_key/ec_point.h"

namespace crypto {

struct PAXE_ECContext {
  PAXE_BigNum p, a, b, n;
  PAXE_ECPoint G;
  PAXE_BigNum d;
  PAXE_ECPoint Q;
};

// Whether an affine point has coordinates below p that satisfy the curve's equation.
bool isOnCurve(const PAXE_ECContext& context, const PAXE_ECPoint& point);

// A new d and Q; after a failure the context has its old ones.
Error PAXE_EC_KeyGen(PAXE_ECContext& context);
Error writeKeyPair(const PAXE_ECContext& context, Output d, Output x, Output y);

// Both refuse a number of more than 672 bits with PAXE_ERR_INVALID, as the first does a zero p or
// n. Nothing else is checked. The second leaves alone what is missing.
Error EC_setCurve(VaultworkContainer* container, const CurveParameters& curve);
Error PAXE_EC_SetKeyPair(VaultworkContainer* container, ByteView d, ByteView x, ByteView y);

Error PAXE_EC_GenerateKeyPair(VaultworkContainer* container, Output d, Output x, Output y);

// Gives a container the context and the three slots above.
void PAXE_EC_CreateContext(VaultworkContainer& container);

}  // namespace crypto
