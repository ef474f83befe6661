/*
 * Supplies the curve arithmetic for the signature routines of dsa_signature.h. These get n and a
 * lambda that computes the x of a point: a multiple of G for signing, a sum of multiples of G and
 * Q for verifying. The container's slots check their arguments for null and pass them on to the
 * two public functions.
 */
#include "crypto/core/public_key/ecdsa.h"

#include "crypto/core/public_key/dsa_signature.h"
#include "crypto/core/public_key/ec_multiply.h"

namespace crypto {
namespace {

Error sign(VaultworkContainer* container, ByteView digest, Output signature) {
  const auto* context = contextOf<PAXE_ECContext>(container);
  if (!context || isMissing(digest) || !signature.bytes) return PAXE_ERR_NULL;
  signature.setLength(kDsaSignatureSize);
  return PAXE_ECDSA_Sign(*context, digest, signature.bytes);
}

// Once the null checks have passed, the verdict is written in either case. It is PAXE_ERR_VERIFY
// for whatever error came back, so only the return value tells a malformed signature from a wrong
// one.
Error verify(VaultworkContainer* container, ByteView digest, ByteView signature, Error* verdict) {
  const auto* context = contextOf<PAXE_ECContext>(container);
  if (!context || isMissing(digest) || isMissing(signature) || !verdict) return PAXE_ERR_NULL;
  const Error error = PAXE_ECDSA_Verify(*context, digest, signature);
  *verdict = error ? PAXE_ERR_VERIFY : PAXE_OK;
  return error;
}

}  // namespace

Error PAXE_ECDSA_Sign(const PAXE_ECContext& context, ByteView digest, uint8_t* signature) {
  const auto commit = [&](PAXE_BigNum& x, const PAXE_BigNum& k) {
    PAXE_ECPoint point;
    const Error error = PAXE_EC_ScalarMul(context, point, context.G, k);
    // A plain number below p, not yet reduced modulo n.
    x = point.X;
    return error;
  };
  return makeDsaSignature(context.n, context.d, commit, digest, signature);
}

Error PAXE_ECDSA_Verify(const PAXE_ECContext& context, ByteView digest, ByteView signature) {
  const auto combine = [&](PAXE_BigNum& x, const PAXE_BigNum& u1, const PAXE_BigNum& u2) {
    PAXE_ECPoint point;
    const Error error = PAXE_EC_DoubleScalarMul(context, point, u1, context.G, u2, context.Q);
    x = point.X;
    return error;
  };
  return checkDsaSignature(context.n, combine, digest, signature, PAXE_ERR_INVALID);
}

void installEcdsa(VaultworkContainer& container) {
  PAXE_EC_CreateContext(container);
  container.publicKey = {.sign = sign, .verify = verify};
}

}  // namespace crypto
