// The ARIA block cipher (RFC 5794). It has no container.
#pragma once

#include "crypto/core/bytes.h"

namespace crypto {

inline constexpr size_t kAriaBlockSize = 16;
using AriaBlock = std::array<uint8_t, kAriaBlockSize>;

// The round keys for one direction.
struct AriaKey {
  SecretArray<AriaBlock, 17> roundKeys;
  size_t rounds = 0;
};

// `bytes` are 16, 24 or 32. Both return the number of rounds.
size_t PAXE_ARIA_SetEncryptKey(AriaKey& key, ByteView bytes);
size_t PAXE_ARIA_SetDecryptKey(AriaKey& key, ByteView bytes);

// One block, in the direction of the key. `out` may be `in`.
void PAXE_ARIA_Crypt(const AriaKey& key, const uint8_t* in, uint8_t* out);

}  // namespace crypto
