// The members of the set of kernels named "avx2".
#pragma once

#include <immintrin.h>

#include "codec/jpeg/kernels.h"

#define KF_AVX2 KF_KERNEL_TARGET("avx2")

// For the kernels' helpers. Inlining keeps vectors out of calls, whose conventions differ between
// code that is compiled for AVX and code that is not.
#define KF_AVX2_INLINE KF_AVX2 [[gnu::always_inline]] inline

namespace codec::jpeg::avx2 {

KF_AVX2 void InverseDCT(Block& coefficients, const Block& quantization, uint8_t* samples,
                        size_t stride);
KF_AVX2 void convertFullChroma(YccLine line, size_t width, uint8_t* rgb);
KF_AVX2 void convertHalfChroma(YccLine line, size_t width, uint8_t* rgb);

// Selectors of _mm256_permute2x128_si256.
inline constexpr int kLowHalves = 0x20;
inline constexpr int kHighHalves = 0x31;
inline constexpr int kLowThenHighHalf = 0x30;

KF_AVX2_INLINE __m256i load(const void* bytes) {
  return _mm256_loadu_si256(static_cast<const __m256i_u*>(bytes));
}

KF_AVX2_INLINE void store(void* bytes, __m256i vector) {
  _mm256_storeu_si256(static_cast<__m256i_u*>(bytes), vector);
}

// first * a + second * b, for each pair (first, second) of 16-bit numbers.
KF_AVX2_INLINE __m256i weigh(__m256i pairs, int a, int b) {
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(b * 0x10000 | (a & 0xFFFF)));
}

}  // namespace codec::jpeg::avx2
