/*
 * Interpolates along one axis at a time: blendLines() mixes two whole lines, widenLine() stretches
 * a single one. Both have shortcuts for frequent exponents, and these give exactly what between()
 * gives, so the choice of path never shows in the pixels. In widenLine() a fast routine does the
 * pixels it can when doubling, and widenFrom() carries on from the count it answers to the end of
 * the line.
 */
#include "imaging/interpolation.h"

#include <algorithm>
#include <cstring>

#include "imaging/image_view.h"

namespace imaging {
namespace {

// Up to here a weighted sum fits into 16 bits, so that the compiler does many at a time.
constexpr unsigned kShortExponent = 8;

// Each of the two does as many pixels as it can do fast, and answers how many that was.
size_t doubleGray(const uint8_t* __restrict source, size_t width, uint8_t* __restrict target) {
  // The last pixel has no right neighbour, so it is left to widenFrom().
  for (size_t x = 0; x + 1 < width; ++x) {
    target[2 * x] = source[x];
    target[2 * x + 1] = static_cast<uint8_t>((source[x] + source[x + 1]) / 2);
  }
  return width - 1;
}

// A pixel travels in a word, whose spare byte the next store overwrites.
size_t doubleRgb(const uint8_t* source, size_t width, uint8_t* target) {
  // Clears the bit that each byte's shift receives from the byte above. Samples 5 and 8 give (5 &
  // 8) + (13 >> 1) = 6, with no carry between bytes.
  constexpr uint32_t kLowSevenBits = 0x7F7F7F7F;
  size_t x = 0;
  // Loading `next` touches the first byte of the pixel after it, so that pixel must exist.
  for (; x + 2 < width; ++x, source += kRgbBytes, target += 2 * kRgbBytes) {
    uint32_t pixel, next;
    std::memcpy(&pixel, source, sizeof pixel);
    std::memcpy(&next, source + kRgbBytes, sizeof next);
    const uint32_t mean = (pixel & next) + ((pixel ^ next) >> 1 & kLowSevenBits);
    std::memcpy(target, &pixel, sizeof pixel);
    std::memcpy(target + kRgbBytes, &mean, sizeof mean);
  }
  return x;
}

template <unsigned kChannels>
void widenFrom(size_t first, const uint8_t* __restrict source, size_t width, unsigned exponent,
               uint8_t* __restrict target) {
  target += (first * kChannels) << exponent;
  for (size_t x = first; x < width; ++x) {
    const uint8_t* pixel = source + x * kChannels;
    // At the last pixel this is the pixel itself, which repeats it.
    const uint8_t* next = source + std::min(x + 1, width - 1) * kChannels;
    for (uint32_t step = 0; step < uint32_t{1} << exponent; ++step) {
      for (unsigned c = 0; c < kChannels; ++c) {
        *target++ = between(pixel[c], next[c], step, exponent);
      }
    }
  }
}

}  // namespace

void blendLines(const uint8_t* top, const uint8_t* bottom, size_t size, uint32_t step,
                unsigned exponent, uint8_t* __restrict target) {
  if (step == 0) {
    std::memcpy(target, top, size);
  } else if (exponent <= kShortExponent) {
    // Brings the step to 256ths: step 1 of exponent 2 weighs 64 against 192, so 100 and 200 give
    // 32000 >> 8 = 125.
    const auto bottomWeight = static_cast<uint16_t>(step << (kShortExponent - exponent));
    const auto topWeight = static_cast<uint16_t>((1 << kShortExponent) - bottomWeight);
    for (size_t i = 0; i < size; ++i) {
      const auto sum = static_cast<uint16_t>(top[i] * topWeight + bottom[i] * bottomWeight);
      target[i] = static_cast<uint8_t>(sum >> kShortExponent);
    }
  } else {
    for (size_t i = 0; i < size; ++i) target[i] = between(top[i], bottom[i], step, exponent);
  }
}

void widenLine(const uint8_t* source, uint32_t width, unsigned channels, unsigned exponent,
               uint8_t* target) {
  if (exponent == 0) {
    std::memcpy(target, source, size_t{width} * channels);
  } else if (channels == kRgbBytes) {
    const size_t done = exponent == 1 ? doubleRgb(source, width, target) : 0;
    widenFrom<kRgbBytes>(done, source, width, exponent, target);
  } else {
    const size_t done = exponent == 1 ? doubleGray(source, width, target) : 0;
    widenFrom<1>(done, source, width, exponent, target);
  }
}

}  // namespace imaging
