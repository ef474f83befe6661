/*
 * Decrypts AES-CBC with the AES instructions, eight blocks at a time and then singly. Blocks can
 * run side by side because each needs only the ciphertext of the one before it, not its result.
 */
#include "crypto/core/symmetric/aes_cbc.h"

#include <immintrin.h>

#include "crypto/core/symmetric/aesni/round_keys.h"

#define KF_AES_NI KF_KERNEL_TARGET("aes,sse2")

namespace crypto {
namespace {

KF_AES_NI inline __m128i load(const uint8_t* bytes, size_t block = 0) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block * kAesBlockSize));
}

KF_AES_NI inline void store(uint8_t* bytes, size_t block, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + block * kAesBlockSize), value);
}

// Reads all of the group's ciphertext before it writes, since `out` may be `in`.
template <size_t Lanes>
KF_AES_NI inline void decryptGroup(const RoundKeys& keys, uint8_t* chain, const uint8_t* in,
                                   uint8_t* out) {
  __m128i lanes[Lanes];
  for (size_t i = 0; i < Lanes; ++i) lanes[i] = load(in, i) ^ load(keys[0]);
  for (size_t round = 1; round < keys.rounds(); ++round) {
    const __m128i key = load(keys[round]);
    for (__m128i& lane : lanes) lane = _mm_aesdec_si128(lane, key);
  }
  const __m128i lastKey = load(keys[keys.rounds()]);
  for (size_t i = 0; i < Lanes; ++i) {
    const __m128i previous = i == 0 ? load(chain) : load(in, i - 1);
    // The instruction xors its key in last, so adding the previous ciphertext to that key undoes
    // the chaining in the same step.
    lanes[i] = _mm_aesdeclast_si128(lanes[i], lastKey ^ previous);
  }
  // Has to come before the stores, which may overwrite this ciphertext, and after the loop above,
  // which still needs the old chain.
  store(chain, 0, load(in, Lanes - 1));
  for (size_t i = 0; i < Lanes; ++i) store(out, i, lanes[i]);
}

}  // namespace

KF_AES_NI void aesCbcDecryptAesNi(const BlockKey& key, Chain& chain, const uint8_t* in,
                                  uint8_t* out, size_t blocks) {
  constexpr size_t kGroupSize = kAesLanes * kAesBlockSize;
  // Needs an AES key that was set for decrypting.
  const RoundKeys keys(*key.aes());
  // 41 blocks make five groups of eight and one single.
  for (; blocks >= kAesLanes; blocks -= kAesLanes, in += kGroupSize, out += kGroupSize) {
    decryptGroup<kAesLanes>(keys, chain.value.data(), in, out);
  }
  for (; blocks > 0; --blocks, in += kAesBlockSize, out += kAesBlockSize) {
    decryptGroup<1>(keys, chain.value.data(), in, out);
  }
}

}  // namespace crypto
