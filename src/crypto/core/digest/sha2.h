// The SHA-256, SHA-384 and SHA-512 digests (FIPS 180). After the final, a context needs a new init.
#pragma once

#include "crypto/core/bytes.h"
#include "primitives/block_buffer.h"

namespace crypto {

inline constexpr size_t kSha256Size = 32;
inline constexpr size_t kSha384Size = 48;
inline constexpr size_t kSha512Size = 64;

template <typename Word>
struct Sha2Context {
  SecretArray<Word, 8> state;
  primitives::BlockBuffer<16 * sizeof(Word)> buffer;
};
using Sha256Context = Sha2Context<uint32_t>;
using Sha512Context = Sha2Context<uint64_t>;

void PAXE_SHA256_Init(Sha256Context& context);
void PAXE_SHA256_Update(Sha256Context& context, ByteView data);
void PAXE_SHA256_Final(Sha256Context& context, uint8_t* digest);

// SHA-384 has the update of SHA-512.
void PAXE_SHA384_Init(Sha512Context& context);
void PAXE_SHA384_Final(Sha512Context& context, uint8_t* digest);

void PAXE_SHA512_Init(Sha512Context& context);
void PAXE_SHA512_Update(Sha512Context& context, ByteView data);
void PAXE_SHA512_Final(Sha512Context& context, uint8_t* digest);

}  // namespace crypto
