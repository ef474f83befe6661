/*
 * Converts a line of luminance and chroma to R, G, B triplets, 32 pixels and 96 bytes per step.
 * offsetsOf turns chroma into one offset per channel, and storePixels adds these to luminance,
 * clamps and interleaves. Even and odd pixels travel in separate vectors, and the shuffles merge
 * them again at the end. What is left below 32 pixels goes to the portable kernels, so no vector
 * is loaded or stored past the pixels asked for.
 */
#include <array>

#include "codec/jpeg/arithmetic.h"
#include "codec/jpeg/avx2/kernels.h"

namespace codec::jpeg::avx2 {
namespace {

// Pixels are worked on 32 at a time, as 16 even and 16 odd ones of 16 bits each.
constexpr size_t kStep = 32;
constexpr size_t kHalfSize = 16;

struct Rgb {
  __m256i red, green, blue;
};

// For each third of the triplets of 16 pixels, and each channel: the shuffle that puts the
// channel's bytes, eight even pixels and then eight odd ones, in their places.
constexpr auto kTripletShuffles = [] {
  // A selector with its top bit set yields a zero byte, which lets thirdOfTriplets join the
  // channels with OR.
  constexpr uint8_t kZero = 0x80;
  std::array<std::array<std::array<uint8_t, kStep>, kChannels>, kChannels> shuffles{};
  for (size_t third = 0; third < kChannels; ++third) {
    for (size_t channel = 0; channel < kChannels; ++channel) {
      for (size_t i = 0; i < kStep; ++i) {
        // Both halves of a shuffle get the same selectors, as each serves 16 pixels of its own. In
        // third 1, i = 0 is byte 16: the green of pixel 5, found at 5 / 2 + 8 = 10.
        const size_t byte = third * kHalfSize + i % kHalfSize;
        const size_t pixel = byte / kChannels;
        shuffles[third][channel][i] =
            byte % kChannels == channel ? uint8_t(pixel / 2 + pixel % 2 * 8) : kZero;
      }
    }
  }
  return shuffles;
}();

KF_AVX2_INLINE __m256i evenBytes(__m256i bytes) {
  return _mm256_and_si256(bytes, _mm256_set1_epi16(0xFF));
}

KF_AVX2_INLINE __m256i oddBytes(__m256i bytes) { return _mm256_srli_epi16(bytes, 8); }

KF_AVX2_INLINE __m256i loadWidened(const uint8_t* bytes) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i_u*>(bytes)));
}

// factor * x / kSampleOne, rounded to the nearest.
KF_AVX2_INLINE __m256i roundedProduct(int16_t factor, __m256i x) {
  // Doubling x keeps one bit of fraction for the rounding. With factor 26345 and x = 100 the high
  // half is 80, and (80 + 1) >> 1 gives 40, for an exact 40.2.
  const __m256i halves = _mm256_mulhi_epi16(_mm256_add_epi16(x, x), _mm256_set1_epi16(factor));
  return _mm256_srai_epi16(_mm256_add_epi16(halves, _mm256_set1_epi16(1)), 1);
}

KF_AVX2_INLINE __m256i greenFraction(__m256i pairs) {
  // -46802 does not fit in 16 bits, but 18734 does; offsetsOf subtracts the extra cr again. Both
  // products are summed before the one rounding.
  const __m256i sum = weigh(pairs, kCbToGreen, kCrToGreen + kSampleOne);
  return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(kSampleHalf)), kSampleBits);
}

// What chroma adds to luminance. Whole multiples are split off the factors to fit them in 16 bits.
KF_AVX2_INLINE Rgb offsetsOf(__m256i cbSamples, __m256i crSamples) {
  const __m256i cb = _mm256_sub_epi16(cbSamples, _mm256_set1_epi16(kCenter));
  const __m256i cr = _mm256_sub_epi16(crSamples, _mm256_set1_epi16(kCenter));
  // The factor left is 26345, and cr itself is added below: 100 gives 40 + 100 = 140, for 1.402 *
  // 100.
  const __m256i red = roundedProduct(kCrToRed - kSampleOne, cr);
  // Unpacking and packing both work within 128-bit halves, so the pixels come back in their order.
  const __m256i green = _mm256_packs_epi32(greenFraction(_mm256_unpacklo_epi16(cb, cr)),
                                           greenFraction(_mm256_unpackhi_epi16(cb, cr)));
  // The factor left is -14942, with twice cb added below.
  const __m256i blue = roundedProduct(kCbToBlue - 2 * kSampleOne, cb);
  return {_mm256_add_epi16(red, cr), _mm256_sub_epi16(green, cr),
          _mm256_add_epi16(blue, _mm256_add_epi16(cb, cb))};
}

KF_AVX2_INLINE __m256i channelOf(__m256i y, __m256i evenOffsets, __m256i oddOffsets) {
  // The unsigned saturation of the pack is the clamp to 0..255. Each half ends up with eight even
  // pixels and then eight odd ones, as kTripletShuffles expects.
  return _mm256_packus_epi16(_mm256_add_epi16(evenBytes(y), evenOffsets),
                             _mm256_add_epi16(oddBytes(y), oddOffsets));
}

KF_AVX2_INLINE __m256i thirdOfTriplets(const Rgb& pixels, size_t third) {
  const auto& shuffles = kTripletShuffles[third];
  return _mm256_shuffle_epi8(pixels.red, load(&shuffles[0])) |
         _mm256_shuffle_epi8(pixels.green, load(&shuffles[1])) |
         _mm256_shuffle_epi8(pixels.blue, load(&shuffles[2]));
}

KF_AVX2_INLINE void storePixels(__m256i y, const Rgb& even, const Rgb& odd, uint8_t* rgb) {
  const Rgb pixels = {channelOf(y, even.red, odd.red), channelOf(y, even.green, odd.green),
                      channelOf(y, even.blue, odd.blue)};
  const __m256i first = thirdOfTriplets(pixels, 0);
  const __m256i second = thirdOfTriplets(pixels, 1);
  const __m256i third = thirdOfTriplets(pixels, 2);
  // The low halves hold the triplets of pixels 0 to 15 and the high halves those of 16 to 31, so
  // all low halves must go out first.
  store(rgb, _mm256_permute2x128_si256(first, second, kLowHalves));
  store(rgb + kStep, _mm256_permute2x128_si256(third, first, kLowThenHighHalf));
  store(rgb + 2 * kStep, _mm256_permute2x128_si256(second, third, kHighHalves));
}

}  // namespace

void convertFullChroma(YccLine line, size_t width, uint8_t* rgb) {
  for (; width >= kStep; width -= kStep, rgb += kStep * kChannels) {
    const __m256i cb = load(line.cb);
    const __m256i cr = load(line.cr);
    storePixels(load(line.y), offsetsOf(evenBytes(cb), evenBytes(cr)),
                offsetsOf(oddBytes(cb), oddBytes(cr)), rgb);
    line = {line.y + kStep, line.cb + kStep, line.cr + kStep};
  }
  if (width != 0) kPortableKernelSet.convertFullChroma(line, width, rgb);
}

void convertHalfChroma(YccLine line, size_t width, uint8_t* rgb) {
  for (; width >= kStep; width -= kStep, rgb += kStep * kChannels) {
    // Pixels 2n and 2n + 1 share chroma sample n, so the same offsets serve the even and the odd
    // ones.
    const Rgb offsets = offsetsOf(loadWidened(line.cb), loadWidened(line.cr));
    storePixels(load(line.y), offsets, offsets, rgb);
    line = {line.y + kStep, line.cb + kStep / 2, line.cr + kStep / 2};
  }
  if (width != 0) kPortableKernelSet.convertHalfChroma(line, width, rgb);
}

}  // namespace codec::jpeg::avx2
