// The key store's AES and its key wrap (RFC 3394). Only the low byte of the step count is mixed in,
// so it agrees with the RFC for up to 336 bytes.
#pragma once

#include "crypto/core/symmetric/aes.h"

namespace crypto {

inline constexpr size_t kWrapUnit = 8;
inline constexpr uint8_t kWipePattern = 0xcc;

inline constexpr int kWrapBadArgument = -1;
inline constexpr int kWrapBadKeySize = -2;
inline constexpr int kWrapNotIntact = 0;

// Zero, kWrapBadArgument without a key, or kWrapBadKeySize unless it has 128, 192 or 256 bits.
[[nodiscard]] int KMM_AES_SetEncryptKey(ByteView bytes, AesKey& key);
[[nodiscard]] int KMM_AES_SetDecryptKey(ByteView bytes, AesKey& key);
void KMM_AES_WipeKey(AesKey& key);

inline void KMM_AES_EncryptBlock(const uint8_t* in, uint8_t* out, const AesKey& key) {
  PAXE_AES_EncryptBlock(key, in, out);
}
inline void KMM_AES_DecryptBlock(const uint8_t* in, uint8_t* out, const AesKey& key) {
  PAXE_AES_DecryptBlock(key, in, out);
}

// Of so many bytes, once they have been padded to whole units.
constexpr size_t KMM_WrappedLength(size_t length) {
  return (length + kWrapUnit - 1) / kWrapUnit * kWrapUnit + kWrapUnit;
}

// Both return the length of the output, or kWrapBadArgument unless the plain side is one or more
// whole units. `integrity` is a unit, or null for the RFC's. An unwrap that ends with another value
// wipes its output and returns kWrapNotIntact.
[[nodiscard]] int KMM_AES_KeyWrap(const AesKey& key, const uint8_t* integrity, uint8_t* output,
                                  ByteView input);
[[nodiscard]] int KMM_AES_KeyUnwrap(const AesKey& key, const uint8_t* integrity, uint8_t* output,
                                    ByteView input);

// -1, 0 or 1.
int KMM_CompareBytes(const uint8_t* a, const uint8_t* b, size_t count);

// Fills it with kWipePattern.
void KMM_WipeBuffer(void* buffer, size_t size);

}  // namespace crypto
