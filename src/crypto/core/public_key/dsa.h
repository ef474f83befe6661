// The slots of DSA, with signatures as dsa_signature.h describes them.
//
// generateParameters: for a size index of 0 to 8, a p of 512 + 64 · index bits.
// setParameters, setKey: PAXE_ERR_INVALID for a zero p or q, for more than 160 bits in q or x, and
//         for more than 1024 in the others. A missing y or x is left as it was.
// verify: answers PAXE_OK for a wrong signature and tells so in the verdict. PAXE_ERR_FAILED unless
//         r and s lie from 1 to q - 1.
//
// g, y and x are written in whole limbs, as many as they have.
#pragma once

#include "crypto/core/container.h"

namespace crypto {

void PAXE_DSA_CreateContext(VaultworkContainer& container);

}  // namespace crypto
