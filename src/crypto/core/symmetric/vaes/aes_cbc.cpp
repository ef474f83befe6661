#include "crypto/core/symmetric/aes_cbc.h"

#include <immintrin.h>

#include <algorithm>

#include "crypto/core/symmetric/aesni/round_keys.h"

#define KF_VAES KF_KERNEL_TARGET("vaes,avx2")

namespace crypto {
namespace {

// Each register holds two blocks.
constexpr size_t kGroupBlocks = 2 * kAesLanes;

// Selects the upper 128 bits from the second operand of _mm256_blend_epi32.
constexpr int kUpperHalf = 0xf0;

KF_VAES inline __m256i loadPair(const uint8_t* bytes, size_t block) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + block * kAesBlockSize));
}

KF_VAES inline __m256i loadTwice(const uint8_t* block) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)));
}

// Reads all of the group's ciphertext before it writes, since `out` may be `in`.
KF_VAES inline void decryptGroupOfPairs(const RoundKeys& keys, uint8_t* chain, const uint8_t* in,
                                        uint8_t* out) {
  __m256i lanes[kAesLanes];
  for (size_t i = 0; i < kAesLanes; ++i) lanes[i] = loadPair(in, 2 * i) ^ loadTwice(keys[0]);
  for (size_t round = 1; round < keys.rounds(); ++round) {
    const __m256i key = loadTwice(keys[round]);
    for (__m256i& lane : lanes) lane = _mm256_aesdec_epi128(lane, key);
  }
  const __m256i lastKey = loadTwice(keys[keys.rounds()]);
  const __m256i first = _mm256_blend_epi32(loadTwice(chain), loadTwice(in), kUpperHalf);
  for (size_t i = 0; i < kAesLanes; ++i) {
    const __m256i previous = i == 0 ? first : loadPair(in, 2 * i - 1);
    lanes[i] = _mm256_aesdeclast_epi128(lanes[i], lastKey ^ previous);
  }
  std::copy_n(in + (kGroupBlocks - 1) * kAesBlockSize, kAesBlockSize, chain);
  for (size_t i = 0; i < kAesLanes; ++i) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + i, lanes[i]);
  }
}

}  // namespace

// What is left after the last whole group goes to the kernel with half as many blocks at once.
KF_VAES void aesCbcDecryptVaes(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                               size_t blocks) {
  constexpr size_t kGroupSize = kGroupBlocks * kAesBlockSize;
  const RoundKeys keys(*key.aes());
  for (; blocks >= kGroupBlocks; blocks -= kGroupBlocks, in += kGroupSize, out += kGroupSize) {
    decryptGroupOfPairs(keys, chain.value.data(), in, out);
  }
  aesCbcDecryptAesNi(key, chain, in, out, blocks);
}

}  // namespace crypto
