// The AES block cipher (FIPS 197).
#pragma once

#include "crypto/core/bytes.h"

namespace crypto {

inline constexpr size_t kAesBlockSize = 16;
inline constexpr size_t kMaxAesRounds = 14;
using AesBlock = SecretArray<uint8_t, kAesBlockSize>;

// The round keys for one direction; for decrypting, those of the equivalent inverse cipher.
struct AesKey {
  SecretArray<uint32_t, 4 * (kMaxAesRounds + 1)> words;
  size_t rounds = 0;
};

// `bytes` are 16, 24 or 32.
void PAXE_AES_SetEncryptKey(AesKey& key, ByteView bytes);
void PAXE_AES_SetDecryptKey(AesKey& key, ByteView bytes);

// `out` may be `in`.
void PAXE_AES_EncryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out);
void PAXE_AES_DecryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out);

}  // namespace crypto
