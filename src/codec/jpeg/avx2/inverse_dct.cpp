/*
 * Turns 64 coefficients into 8 x 8 clamped samples and leaves the block zeroed. The first pass
 * dequantizes and transforms all eight columns at once, one per lane; after a transposition the
 * same butterflies transform the rows. Both passes keep 13 bits of fraction, and the final shift
 * by 16 also divides by 8, the scale of the whole transform. A lone DC value of 80 thus gives 80 *
 * 8192 / 65536 = 10, plus the centre: 138 in every sample.
 */
#include "codec/jpeg/arithmetic.h"
#include "codec/jpeg/avx2/kernels.h"

namespace codec::jpeg::avx2 {
namespace {

// Eight numbers that add and subtract lane by lane, and wrap.
using Lanes = uint32_t __attribute__((vector_size(32)));

struct Matrix {
  Lanes line[kBlockSide];
};

// What the multiplications of a pass yield; the portable kernel has the formulas.
struct Terms {
  // The first four feed the even half of the butterflies, the last four the odd half.
  Lanes e0, e1, a, b, p, q, u, v;
};

// factor * x / kDctOne, rounded down. The fraction is moved to the top of a 16-bit half, where the
// high half of a product is its quotient.
KF_AVX2_INLINE Lanes scaledProduct(int factor, Lanes x) {
  // The factor must be positive and below 65536. Its upper 16 bits are then zero, which cancels
  // the stray bits of x that the shift leaves in the upper half of `fraction`. For 5793 and x =
  // 12288, `whole` gives 5793 and the fraction 2896, together 8689 for an exact 8689.5.
  const __m256i factors = _mm256_set1_epi32(factor);
  const __m256i whole = _mm256_srai_epi32(__m256i(x), kDctBits);
  const __m256i fraction = _mm256_slli_epi32(__m256i(x), 16 - kDctBits);
  return Lanes(_mm256_mullo_epi32(whole, factors)) + Lanes(_mm256_mulhi_epu16(fraction, factors));
}

KF_AVX2_INLINE __m256i takeRowPair(Block& coefficients, const Block& quantization, size_t row) {
  // `row` must be 0 to 3, the row that comes first in its interleaved pair.
  const size_t start = blockIndex(row, 0);
  const __m256i pairs = _mm256_mullo_epi16(load(&coefficients[start]), load(&quantization[start]));
  // Clearing here means that the block is all zero once the four pairs have been taken.
  store(&coefficients[start], _mm256_setzero_si256());
  return pairs;
}

KF_AVX2_INLINE Terms columnTerms(Block& coefficients, const Block& quantization) {
  const __m256i x04 = takeRowPair(coefficients, quantization, 0);
  const __m256i x26 = takeRowPair(coefficients, quantization, 2);
  const __m256i x17 = takeRowPair(coefficients, quantization, 1);
  const __m256i x35 = takeRowPair(coefficients, quantization, 3);
  // These products are exact: no sum exceeds 32768 * 2 * 8192 = 2^29 in size, so 32 bits hold it
  // without rounding.
  return {.e0 = Lanes(weigh(x04, kDctOne, kDctOne)),
          .e1 = Lanes(weigh(x04, kDctOne, -kDctOne)),
          .a = Lanes(weigh(x26, kC6, -kC2)),
          .b = Lanes(weigh(x26, kC2, kC6)),
          .p = Lanes(weigh(x17, kC1, kC7)),
          .q = Lanes(weigh(x17, kC7, -kC1)),
          .u = Lanes(weigh(x35, kC3, kC5)),
          .v = Lanes(weigh(x35, -kC5, kC3))};
}

// The bias joins here, once for all eight results.
KF_AVX2_INLINE Terms rowTerms(const Matrix& matrix) {
  const Lanes* x = matrix.line;
  // Each result contains x[0] exactly once, so this one addition gives it both the centre and the
  // half that makes the last shift round.
  const Lanes biased = x[0] + kSampleBias;
  return {.e0 = biased + x[4],
          .e1 = biased - x[4],
          .a = scaledProduct(kC6, x[2]) - scaledProduct(kC2, x[6]),
          .b = scaledProduct(kC2, x[2]) + scaledProduct(kC6, x[6]),
          .p = scaledProduct(kC1, x[1]) + scaledProduct(kC7, x[7]),
          .q = scaledProduct(kC7, x[1]) - scaledProduct(kC1, x[7]),
          .u = scaledProduct(kC3, x[3]) + scaledProduct(kC5, x[5]),
          .v = scaledProduct(kC3, x[5]) - scaledProduct(kC5, x[3])};
}

KF_AVX2_INLINE Matrix butterflies(const Terms& t) {
  const Lanes even[] = {t.e0 + t.b, t.e1 + t.a, t.e1 - t.a, t.e0 - t.b};
  const Lanes odd[] = {t.p + t.u, scaledProduct(kSqrtHalf, (t.p - t.u) + (t.q - t.v)),
                       scaledProduct(kSqrtHalf, (t.p - t.u) - (t.q - t.v)), t.q + t.v};
  // Results i and 7 - i share their two sums and differ only in the sign of the odd one.
  return {{even[0] + odd[0], even[1] + odd[1], even[2] + odd[2], even[3] + odd[3], even[3] - odd[3],
           even[2] - odd[2], even[1] - odd[1], even[0] - odd[0]}};
}

// Transposes the two 4 x 4 squares that lie side by side in four lines.
KF_AVX2_INLINE void transposeSquares(const Lanes* in, __m256i* out) {
  const __m256i low01 = _mm256_unpacklo_epi32(__m256i(in[0]), __m256i(in[1]));
  const __m256i high01 = _mm256_unpackhi_epi32(__m256i(in[0]), __m256i(in[1]));
  const __m256i low23 = _mm256_unpacklo_epi32(__m256i(in[2]), __m256i(in[3]));
  const __m256i high23 = _mm256_unpackhi_epi32(__m256i(in[2]), __m256i(in[3]));
  // out[i] holds lane i of the four lines in its low half and lane i + 4 in its high half.
  out[0] = _mm256_unpacklo_epi64(low01, low23);
  out[1] = _mm256_unpackhi_epi64(low01, low23);
  out[2] = _mm256_unpacklo_epi64(high01, high23);
  out[3] = _mm256_unpackhi_epi64(high01, high23);
}

KF_AVX2_INLINE Matrix transpose(const Matrix& matrix) {
  __m256i top[4], bottom[4];
  transposeSquares(matrix.line, top);
  transposeSquares(matrix.line + 4, bottom);
  Matrix result;
  for (size_t i = 0; i < 4; ++i) {
    result.line[i] = Lanes(_mm256_permute2x128_si256(top[i], bottom[i], kLowHalves));
    result.line[i + 4] = Lanes(_mm256_permute2x128_si256(top[i], bottom[i], kHighHalves));
  }
  return result;
}

// Four columns as clamped samples, row after row.
KF_AVX2_INLINE __m256i packColumns(const Lanes* columns) {
  __m256i samples[4];
  for (size_t i = 0; i < 4; ++i) samples[i] = _mm256_srai_epi32(__m256i(columns[i]), kSampleBits);
  // After the shift a lane fits in 16 bits, so the signed packs change nothing and the unsigned
  // one does the clamping.
  const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(samples[0], samples[1]),
                                            _mm256_packs_epi32(samples[2], samples[3]));
  // The packs leave four rows of column 0, then four of column 1, and so on; taking every fourth
  // byte gathers a row.
  const __m128i byRow = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  return _mm256_shuffle_epi8(bytes, _mm256_set_m128i(byRow, byRow));
}

KF_AVX2_INLINE void storeTwoRows(__m128i rows, uint8_t* samples, size_t stride) {
  _mm_storeu_si64(samples, rows);
  _mm_storeu_si64(samples + stride, _mm_unpackhi_epi64(rows, rows));
}

}  // namespace

void InverseDCT(Block& coefficients, const Block& quantization, uint8_t* samples, size_t stride) {
  const Matrix rows = butterflies(columnTerms(coefficients, quantization));
  const Matrix columns = butterflies(rowTerms(transpose(rows)));

  const __m256i left = packColumns(columns.line);
  const __m256i right = packColumns(columns.line + 4);
  // Joins the left and right four bytes of each row. Unpacking stays within 128-bit halves, hence
  // rows 0 and 1 share a vector with 4 and 5.
  const __m256i rows0145 = _mm256_unpacklo_epi32(left, right);
  const __m256i rows2367 = _mm256_unpackhi_epi32(left, right);
  storeTwoRows(_mm256_castsi256_si128(rows0145), samples, stride);
  storeTwoRows(_mm256_castsi256_si128(rows2367), samples + 2 * stride, stride);
  storeTwoRows(_mm256_extracti128_si256(rows0145, 1), samples + 4 * stride, stride);
  storeTwoRows(_mm256_extracti128_si256(rows2367, 1), samples + 6 * stride, stride);
}

}  // namespace codec::jpeg::avx2
