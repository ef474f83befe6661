/*
 * Signs and checks with numbers modulo the group's order alone. The group itself comes in through
 * a callable that returns a number for an element, which lets one pair of functions serve
 * different kinds of group.
 */
#include "crypto/core/public_key/dsa_signature.h"

#include "crypto/core/number/calculator.h"

namespace crypto {
namespace {

// A sound group all but never needs a second nonce; a degenerate one must not hang the caller.
constexpr int kMaxNonces = 64;

PAXE_BigNum readDigest(Calculator& calc, ByteView digest) {
  // A 32-byte digest counts with its first 20 bytes, a shorter one as a whole.
  return calc.read(digest.first(std::min(digest.size(), kScalarSize)));
}

bool fitsSignature(const PAXE_BigNum& half) {
  // A zero r would drop the private key from s, and a zero s has no inverse for the verifier.
  return !half.isZero() && byteLength(half) <= kScalarSize;
}

}  // namespace

Error makeDsaSignature(const PAXE_BigNum& order, const PAXE_BigNum& privateKey,
                       const Commitment& commit, ByteView digest, uint8_t* signature) {
  if (privateKey.isZero()) return PAXE_ERR_INVALID;
  // The order of secp160r1 is one bit wider than the fields, but hardly any number below it is.
  if (PAXE_BN_BitLength(order) > 8 * kScalarSize + 1) return PAXE_ERR_CAPACITY;

  Calculator calc;
  RandomState state;
  const PAXE_BigNum e = readDigest(calc, digest);
  for (int attempt = 0; attempt < kMaxNonces; ++attempt) {
    // Each attempt needs a new k: two signatures that share one give away the private key.
    const auto k = calc.run(drawScalar, state, order);
    const auto r = calc.mod(calc.run(commit, k), order);
    const auto sum = calc.modAdd(e, calc.modMultiply(privateKey, r, order), order);
    // s = (e + x · r) / k. With order 11, x = 3, k = 4, r = 5 and e = 2, the sum is 17 mod 11 = 6,
    // 1/4 is 3, and s = 18 mod 11 = 7.
    const auto s = calc.modMultiply(calc.modInverse(k, order), sum, order);
    if (calc.error()) return calc.error();
    if (fitsSignature(r) && fitsSignature(s)) {
      PAXE_BN_ToOctetString(r, {signature, kScalarSize});
      PAXE_BN_ToOctetString(s, {signature + kScalarSize, kScalarSize});
      return PAXE_OK;
    }
  }
  return PAXE_ERR_FAILED;
}

Error checkDsaSignature(const PAXE_BigNum& order, const Combination& combine, ByteView digest,
                        ByteView signature, Error outOfRange) {
  if (signature.size() != kDsaSignatureSize) return PAXE_ERR_INVALID;
  Calculator calc;
  const auto r = calc.read(signature.first(kScalarSize));
  const auto s = calc.read(signature.last(kScalarSize));
  // Has to come before the inversion, which a zero s would fail.
  if (!isScalarOf(r, order) || !isScalarOf(s, order)) return outOfRange;

  // Continuing the example from signing, w = 1/7 = 8, u1 = 5 and u2 = 7, and u1 + 3 · u2 = 26 is 4
  // modulo 11, the k that was used.
  const auto w = calc.modInverse(s, order);
  const auto u1 = calc.modMultiply(readDigest(calc, digest), w, order);
  const auto u2 = calc.modMultiply(r, w, order);
  if (calc.mod(calc.run(combine, u1, u2), order) != r) calc.note(PAXE_ERR_VERIFY);
  return calc.error();
}

}  // namespace crypto
