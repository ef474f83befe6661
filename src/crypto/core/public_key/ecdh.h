// Elliptic-curve Diffie-Hellman. A private key and a shared value are kScalarSize bytes, a public
// key is x and y of that size. The context's own key pair plays no part.
#pragma once

#include "crypto/core/container.h"

namespace crypto {

Error PAXE_ECDH_GenerateKeyPair(VaultworkContainer* container, uint8_t* privateKey,
                                uint8_t* publicKey);

// The x of d times the peer's point, not hashed. PAXE_ERR_INVALID unless the point is on the curve
// and d lies from 1 to n - 1.
Error PAXE_ECDH_ComputeShared(VaultworkContainer* container, const uint8_t* privateKey,
                              const uint8_t* peerKey, uint8_t* shared);

void installEcdh(VaultworkContainer& container);

}  // namespace crypto
