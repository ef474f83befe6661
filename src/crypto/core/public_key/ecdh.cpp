/*
 * Fills a container's ECDH slots with key generation and the shared value, both on the curve in
 * its PAXE_ECContext. Numbers come and go as fields of kScalarSize bytes, a public key's y right
 * behind its x.
 */
#include "crypto/core/public_key/ecdh.h"

#include "crypto/core/public_key/ec_multiply.h"

namespace crypto {

Error PAXE_ECDH_GenerateKeyPair(VaultworkContainer* container, uint8_t* privateKey,
                                uint8_t* publicKey) {
  const auto* context = contextOf<PAXE_ECContext>(container);
  if (!context || !privateKey || !publicKey) return PAXE_ERR_NULL;

  // The new pair goes into this copy, so the container's own d and Q stay as they are.
  PAXE_ECContext pair = *context;
  if (const Error error = PAXE_EC_KeyGen(pair)) return error;
  return writeKeyPair(pair, {privateKey}, {publicKey}, {publicKey + kScalarSize});
}

Error PAXE_ECDH_ComputeShared(VaultworkContainer* container, const uint8_t* privateKey,
                              const uint8_t* peerKey, uint8_t* shared) {
  const auto* context = contextOf<PAXE_ECContext>(container);
  if (!context || !privateKey || !peerKey || !shared) return PAXE_ERR_NULL;

  Calculator calc;
  const PAXE_BigNum d = calc.read({privateKey, kScalarSize});
  const PAXE_ECPoint peer = {.X = calc.read({peerKey, kScalarSize}),
                             .Y = calc.read({peerKey + kScalarSize, kScalarSize})};
  // Has to precede the multiplication, whose formulas do not use b: a point off the curve would be
  // multiplied on a different one, where the product can reveal parts of d.
  if (!isScalarOf(d, context->n) || !isOnCurve(*context, peer)) return PAXE_ERR_INVALID;

  PAXE_ECPoint product;
  if (const Error error = PAXE_EC_ScalarMul(*context, product, peer, d)) return error;
  return PAXE_BN_ToFixedOctets(product.X, {shared, kScalarSize});
}

void installEcdh(VaultworkContainer& container) {
  PAXE_EC_CreateContext(container);
  container.ecdh = {PAXE_ECDH_GenerateKeyPair, PAXE_ECDH_ComputeShared};
}

}  // namespace crypto
