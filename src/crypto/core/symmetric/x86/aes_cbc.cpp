#include "crypto/core/symmetric/aes_cbc.h"

#include <immintrin.h>

#include "primitives/byte_order.h"

// A thread of a 32-bit Windows host may come with a stack that is not aligned for vectors.
#define KF_AES_NI __attribute__((target("aes,sse2"), force_align_arg_pointer))
#define KF_VAES __attribute__((target("vaes,avx2"), force_align_arg_pointer))

namespace crypto {
namespace {

// So many independent registers keep the AES units busy while each waits for its previous round.
constexpr size_t kLanes = 8;

// The round keys as the instructions take them.
class RoundKeys {
 public:
  explicit RoundKeys(const AesKey& key) : rounds_(key.rounds) {
    for (size_t i = 0; i < key.words.size(); ++i) {
      primitives::storeBig<uint32_t>(&bytes_[4 * i], key.words[i]);
    }
  }

  size_t rounds() const { return rounds_; }
  const uint8_t* operator[](size_t round) const { return &bytes_[round * kAesBlockSize]; }

 private:
  SecretArray<uint8_t, (kMaxAesRounds + 1) * kAesBlockSize> bytes_;
  size_t rounds_;
};

KF_AES_NI inline __m128i load(const uint8_t* bytes, size_t block = 0) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + block * kAesBlockSize));
}

KF_AES_NI inline void store(uint8_t* bytes, size_t block, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + block * kAesBlockSize), value);
}

KF_VAES inline __m256i loadPair(const uint8_t* bytes, size_t block) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + block * kAesBlockSize));
}

KF_VAES inline __m256i loadTwice(const uint8_t* block) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)));
}

// Both kernels read all of a group's ciphertext before they write, since `out` may be `in`.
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
    lanes[i] = _mm_aesdeclast_si128(lanes[i], lastKey ^ previous);
  }
  store(chain, 0, load(in, Lanes - 1));
  for (size_t i = 0; i < Lanes; ++i) store(out, i, lanes[i]);
}

KF_VAES inline void decryptGroupOfPairs(const RoundKeys& keys, uint8_t* chain, const uint8_t* in,
                                        uint8_t* out) {
  __m256i lanes[kLanes];
  for (size_t i = 0; i < kLanes; ++i) lanes[i] = loadPair(in, 2 * i) ^ loadTwice(keys[0]);
  for (size_t round = 1; round < keys.rounds(); ++round) {
    const __m256i key = loadTwice(keys[round]);
    for (__m256i& lane : lanes) lane = _mm256_aesdec_epi128(lane, key);
  }
  const __m256i lastKey = loadTwice(keys[keys.rounds()]);
  const __m256i first = _mm256_blend_epi32(loadTwice(chain), loadTwice(in), 0xf0);
  for (size_t i = 0; i < kLanes; ++i) {
    const __m256i previous = i == 0 ? first : loadPair(in, 2 * i - 1);
    lanes[i] = _mm256_aesdeclast_epi128(lanes[i], lastKey ^ previous);
  }
  std::copy_n(in + (2 * kLanes - 1) * kAesBlockSize, kAesBlockSize, chain);
  for (size_t i = 0; i < kLanes; ++i) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + i, lanes[i]);
  }
}

}  // namespace

KF_AES_NI void aesCbcDecryptAesNi(const BlockKey& key, Chain& chain, const uint8_t* in,
                                  uint8_t* out, size_t blocks) {
  constexpr size_t kGroupSize = kLanes * kAesBlockSize;
  const RoundKeys keys(*key.aes());
  for (; blocks >= kLanes; blocks -= kLanes, in += kGroupSize, out += kGroupSize) {
    decryptGroup<kLanes>(keys, chain.value.data(), in, out);
  }
  for (; blocks > 0; --blocks, in += kAesBlockSize, out += kAesBlockSize) {
    decryptGroup<1>(keys, chain.value.data(), in, out);
  }
}

KF_VAES void aesCbcDecryptVaes(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                               size_t blocks) {
  constexpr size_t kGroupSize = 2 * kLanes * kAesBlockSize;
  const RoundKeys keys(*key.aes());
  for (; blocks >= 2 * kLanes; blocks -= 2 * kLanes, in += kGroupSize, out += kGroupSize) {
    decryptGroupOfPairs(keys, chain.value.data(), in, out);
  }
  aesCbcDecryptAesNi(key, chain, in, out, blocks);
}

}  // namespace crypto
