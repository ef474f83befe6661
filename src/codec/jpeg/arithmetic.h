// The fixed-point numbers that define the decoder's samples, whichever kernel computes them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace codec::jpeg {

// The inverse DCT is the Chen-Wang factorisation; kCn is sqrt(2) * cos(n * pi / 16).
inline constexpr int kDctBits = 13;
inline constexpr int kDctOne = 1 << kDctBits;
inline constexpr int kC1 = 11363;
inline constexpr int kC2 = 10703;
inline constexpr int kC3 = 9633;
inline constexpr int kC5 = 6436;
inline constexpr int kC6 = 4433;
inline constexpr int kC7 = 2260;
inline constexpr int kSqrtHalf = 5793;

// Its results, and the JFIF colour factors, have 16 bits of fraction.
inline constexpr int kSampleBits = 16;
inline constexpr int kSampleOne = 1 << kSampleBits;
inline constexpr int kSampleHalf = kSampleOne / 2;
inline constexpr int kCenter = 128;
inline constexpr int kSampleBias = kCenter * kSampleOne + kSampleHalf;

inline constexpr int kCrToRed = 91881;
inline constexpr int kCbToGreen = -22554;
inline constexpr int kCrToGreen = -46802;
inline constexpr int kCbToBlue = 116130;

// In 16 bits, so that a loop over it vectorises.
constexpr int16_t clampSample(int16_t level) {
  return std::min<int16_t>(std::max<int16_t>(level, 0), 255);
}

// A result of the transform as a sample that is yet to be clamped. Unsigned, because the sums of a
// damaged block may wrap.
constexpr int16_t levelOf(uint32_t transformed) {
  return int16_t((transformed + kSampleBias) >> kSampleBits);
}

}  // namespace codec::jpeg
