// The SHA-1 digest (FIPS 180). After the final, a context needs a new init.
#pragma once

#include "crypto/core/bytes.h"
#include "primitives/block_buffer.h"

namespace crypto {

inline constexpr size_t kSha1Size = 20;
using Sha1Digest = std::array<uint8_t, kSha1Size>;

struct Sha1Context {
  SecretArray<uint32_t, 5> state;
  primitives::BlockBuffer<64> buffer;
};

void PAXE_SHA1_Init(Sha1Context& context);
void PAXE_SHA1_Update(Sha1Context& context, ByteView data);
void PAXE_SHA1_Final(Sha1Context& context, uint8_t* digest);

// Of the pieces, one after the other.
Sha1Digest sha1Of(std::initializer_list<ByteView> pieces);

}  // namespace crypto
