/*
 * Fills a container's slots with DSA over a group p, q, g that is either generated or set by the
 * caller. The group has to be in the context before a key is generated, and the key before it
 * signs or verifies. This code supplies the powers modulo p, as callables, and leaves the
 * arithmetic modulo q to the shared signature functions.
 */
#include "crypto/core/public_key/dsa.h"

#include "crypto/core/number/calculator.h"
#include "crypto/core/public_key/dsa_parameters.h"
#include "crypto/core/public_key/dsa_signature.h"

namespace crypto {
namespace {

constexpr size_t kMinPrimeBits = 512;
constexpr size_t kMaxPrimeBits = 1024;
constexpr size_t kPrimeBitsStep = 64;
constexpr size_t kOrderBits = 8 * kScalarSize;

// The group is a base of its own, so the parameter slots can assign it whole and leave y and x
// alone.
struct Context : DsaParameters {
  PAXE_BigNum y, x;
};

bool read(PAXE_BigNum& number, ByteView bytes, size_t maxBits) {
  // The capacity is what enforces maxBits: 1024 bits are 32 limbs, and a number that needs more
  // fails to load.
  number = PAXE_BN_Init(maxBits / kLimbBits);
  return PAXE_BN_FromOctetString(number, bytes) == PAXE_OK;
}

Error writeLimbs(const PAXE_BigNum& number, Output output) {
  return writeNumber(number, number.length() * sizeof(Limb), output);
}

Error generateParameters(VaultworkContainer* container, size_t sizeIndex, Output p, Output q,
                         Output g) {
  DsaParameters* context = contextOf<Context>(container);
  if (!context) return PAXE_ERR_NULL;
  // (1024 - 512) / 64 = 8 is the last index. Index 3, for example, asks for 512 + 192 = 704 bits.
  if (sizeIndex > (kMaxPrimeBits - kMinPrimeBits) / kPrimeBitsStep) return PAXE_ERR_INVALID;

  DsaParameters next;
  const size_t bits = kMinPrimeBits + sizeIndex * kPrimeBitsStep;
  if (const Error error = generateDsaParameters(next, bits)) return error;
  *context = next;
  // The context has the new group by now and keeps it even if one of these writes fails.
  if (const Error error = writeLimbs(next.p, p)) return error;
  if (const Error error = writeLimbs(next.q, q)) return error;
  return writeLimbs(next.g, g);
}

Error setParameters(VaultworkContainer* container, ByteView p, ByteView q, ByteView g) {
  DsaParameters* context = contextOf<Context>(container);
  if (!context || isMissing(p) || isMissing(q) || isMissing(g)) return PAXE_ERR_NULL;

  // Everything is read into a local first, so a rejected parameter leaves the old group in place.
  DsaParameters next;
  // p and q serve as moduli and must not be zero.
  if (!read(next.p, p, kMaxPrimeBits) || !read(next.q, q, kOrderBits) ||
      !read(next.g, g, kMaxPrimeBits) || next.p.isZero() || next.q.isZero()) {
    return PAXE_ERR_INVALID;
  }
  *context = next;
  return PAXE_OK;
}

Error generateKey(VaultworkContainer* container, Output y, Output x) {
  auto* context = contextOf<Context>(container);
  if (!context) return PAXE_ERR_NULL;

  Calculator calc;
  RandomState state;
  // Without parameters q is zero, and drawScalar answers PAXE_ERR_INVALID.
  const auto privateKey = calc.run(drawScalar, state, context->q);
  const auto publicKey = calc.modPower(context->g, privateKey, context->p);
  if (calc.error()) return calc.error();
  // The pair is stored only after both halves have succeeded, so x and y keep matching.
  context->x = privateKey;
  context->y = publicKey;
  if (const Error error = writeLimbs(publicKey, y)) return error;
  return writeLimbs(privateKey, x);
}

Error setKey(VaultworkContainer* container, ByteView y, ByteView x) {
  auto* context = contextOf<Context>(container);
  if (!context) return PAXE_ERR_NULL;
  // Either half may be missing: a public key alone is enough to verify, a private one to sign.
  if (!isMissing(y) && !read(context->y, y, kMaxPrimeBits)) return PAXE_ERR_INVALID;
  if (!isMissing(x) && !read(context->x, x, kOrderBits)) return PAXE_ERR_INVALID;
  return PAXE_OK;
}

Error sign(VaultworkContainer* container, ByteView digest, Output signature) {
  const auto* context = contextOf<Context>(container);
  if (!context || isMissing(digest) || !signature.bytes) return PAXE_ERR_NULL;

  // Gives g^k mod p. makeDsaSignature reduces it modulo q to get r.
  const auto commit = [context](PAXE_BigNum& value, const PAXE_BigNum& k) {
    return PAXE_BN_ModExp(value, context->g, k, context->p);
  };
  signature.setLength(kDsaSignatureSize);
  return makeDsaSignature(context->q, context->x, commit, digest, signature.bytes);
}

Error verify(VaultworkContainer* container, ByteView digest, ByteView signature, Error* verdict) {
  const auto* context = contextOf<Context>(container);
  // A zero y means that no public key has been set.
  if (!context || context->y.isZero() || isMissing(digest) || isMissing(signature) || !verdict) {
    return PAXE_ERR_NULL;
  }

  const auto combine = [context](PAXE_BigNum& value, const PAXE_BigNum& u1, const PAXE_BigNum& u2) {
    Calculator calc;
    const PAXE_BigNum& p = context->p;
    // With u1 = e/s and u2 = r/s this product equals g^k mod p for a genuine signature.
    value = calc.modMultiply(calc.modPower(context->g, u1, p), calc.modPower(context->y, u2, p), p);
    return calc.error();
  };
  // Any error makes the verdict negative, but only a mismatch counts as a completed check and
  // returns PAXE_OK. A signature of the wrong size returns PAXE_ERR_INVALID.
  const Error error = checkDsaSignature(context->q, combine, digest, signature, PAXE_ERR_FAILED);
  *verdict = error ? PAXE_ERR_VERIFY : PAXE_OK;
  return error == PAXE_ERR_VERIFY ? PAXE_OK : error;
}

}  // namespace

void PAXE_DSA_CreateContext(VaultworkContainer& container) {
  container.context = Context();
  container.dsa = {generateParameters, setParameters, generateKey, setKey};
  container.publicKey = {.sign = sign, .verify = verify};
}

}  // namespace crypto
