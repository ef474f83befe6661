// The portable kernels are loops over lanes whose products are all of two 16-bit numbers. That is
// the shape which a compiler can turn into SSE2 instructions.

#include "codec/jpeg/kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <random>

#include "codec/jpeg/arithmetic.h"
#include "codec/jpeg/avx2/kernels.h"

namespace codec::jpeg {
namespace {

// Two's complement numbers that may wrap.
using Line = std::array<uint32_t, kBlockSide>;

constexpr uint32_t product(uint32_t factor, uint32_t x) { return factor * x; }

// factor * x / kDctOne, rounded down, from the products with the two halves of x.
constexpr uint32_t scaledProduct(uint32_t factor, uint32_t x) {
  constexpr int kHalfBits = 16;
  constexpr int32_t kMiddle =
      1 << (kHalfBits - 1);  // taken off, so that the low half is signed too
  const uint32_t high = int16_t(x >> kHalfBits) * int16_t(factor);
  const int32_t low = int16_t(x - kMiddle) * int16_t(factor) + kMiddle * int16_t(factor);
  return (high << (kHalfBits - kDctBits)) + (low >> kDctBits);
}

template <uint32_t (*multiply)(uint32_t, uint32_t), uint32_t kScale>
[[gnu::always_inline]] inline Line transform(const Line& x) {
  const uint32_t e0 = (x[0] + x[4]) * kScale;
  const uint32_t e1 = (x[0] - x[4]) * kScale;
  const uint32_t a = multiply(kC6, x[2]) - multiply(kC2, x[6]);
  const uint32_t b = multiply(kC2, x[2]) + multiply(kC6, x[6]);
  const uint32_t p = multiply(kC1, x[1]) + multiply(kC7, x[7]);
  const uint32_t q = multiply(kC7, x[1]) - multiply(kC1, x[7]);
  const uint32_t u = multiply(kC3, x[3]) + multiply(kC5, x[5]);
  const uint32_t v = multiply(kC3, x[5]) - multiply(kC5, x[3]);

  const uint32_t even[] = {e0 + b, e1 + a, e1 - a, e0 - b};
  const uint32_t odd[] = {p + u, scaledProduct(kSqrtHalf, p - u + q - v),
                          scaledProduct(kSqrtHalf, p - u - q + v), q + v};
  return {even[0] + odd[0], even[1] + odd[1], even[2] + odd[2], even[3] + odd[3],
          even[3] - odd[3], even[2] - odd[2], even[1] - odd[1], even[0] - odd[0]};
}

void InverseDCT(Block& coefficients, const Block& quantization, uint8_t* samples, size_t stride) {
  Block dequantized;
  for (size_t i = 0; i < kBlockSize; ++i) {
    dequantized[i] = int16_t(coefficients[i] * quantization[i]);
  }
  coefficients = {};

  std::array<Line, kBlockSide> rows;
  for (size_t column = 0; column < kBlockSide; ++column) {
    Line x;
    for (size_t row = 0; row < kBlockSide; ++row) x[row] = dequantized[blockIndex(row, column)];
    const Line y = transform<product, kDctOne>(x);
    for (size_t row = 0; row < kBlockSide; ++row) rows[row][column] = y[row];
  }

  std::array<int16_t, kBlockSize> levels;
  for (size_t row = 0; row < kBlockSide; ++row) {
    const Line y = transform<scaledProduct, 1>(rows[row]);
    std::transform(y.begin(), y.end(), &levels[row * kBlockSide], levelOf);
  }
  std::array<uint8_t, kBlockSize> clamped;
  std::transform(levels.begin(), levels.end(), clamped.begin(), clampSample);
  for (size_t row = 0; row < kBlockSide; ++row) {
    std::memcpy(samples + row * stride, &clamped[row * kBlockSide], kBlockSide);
  }
}

// Colour is converted in runs of at most so many pixels.
constexpr size_t kRun = 128;

// What chroma adds to the luminance of each pixel of a run.
struct Offsets {
  int16_t red[kRun], green[kRun], blue[kRun];
};

constexpr int16_t rounded(int32_t sum) { return int16_t((sum + kSampleHalf) >> kSampleBits); }

// Whole multiples are split off the factors to fit them in 16 bits.
template <size_t kPixelsPerChroma>
Offsets offsetsOf(YccLine line, size_t width) {
  Offsets offsets;
  for (size_t i = 0; i < (width + kPixelsPerChroma - 1) / kPixelsPerChroma; ++i) {
    const auto cb = int16_t(line.cb[i] - kCenter);
    const auto cr = int16_t(line.cr[i] - kCenter);
    for (size_t copy = 0; copy < kPixelsPerChroma; ++copy) {
      const size_t x = i * kPixelsPerChroma + copy;
      offsets.red[x] = int16_t(rounded((kCrToRed - kSampleOne) * cr) + cr);
      offsets.green[x] = int16_t(rounded(kCbToGreen * cb + (kCrToGreen + kSampleOne) * cr) - cr);
      offsets.blue[x] = int16_t(rounded((kCbToBlue - 2 * kSampleOne) * cb) + 2 * cb);
    }
  }
  return offsets;
}

// SSE2 cannot interleave three channels. So a pixel gets a fourth byte, which the next overwrites.
void writeRun(const uint8_t* y, const Offsets& offsets, size_t width, uint8_t* rgb) {
  static_assert(std::endian::native == std::endian::little);
  uint16_t pixels[kRun][2];
  for (size_t x = 0; x < width; ++x) {
    const auto channel = [&](const int16_t* offset) {
      return clampSample(int16_t(y[x] + offset[x]));
    };
    pixels[x][0] = uint16_t(channel(offsets.red) | channel(offsets.green) << 8);
    pixels[x][1] = channel(offsets.blue);
  }
#pragma GCC unroll 8
  for (size_t x = 0; x < width - 1; ++x) {
    std::memcpy(rgb + kChannels * x, pixels[x], sizeof pixels[x]);
  }
  std::memcpy(rgb + kChannels * (width - 1), pixels[width - 1], kChannels);
}

template <size_t kPixelsPerChroma>
void convert(YccLine line, size_t width, uint8_t* rgb) {
  for (size_t x = 0; x < width; x += kRun) {
    const size_t count = std::min(kRun, width - x);
    const YccLine run = {line.y + x, line.cb + x / kPixelsPerChroma,
                         line.cr + x / kPixelsPerChroma};
    writeRun(run.y, offsetsOf<kPixelsPerChroma>(run, count), count, rgb + kChannels * x);
  }
}

constexpr KernelSet kPortable = {"portable", platform::CpuFeature::None, InverseDCT, convert<1>,
                                 convert<2>};

constexpr KernelSet kFaster[] = {
    {"avx2", platform::CpuFeature::Avx2, avx2::InverseDCT, avx2::convertFullChroma,
     avx2::convertHalfChroma},
};

}  // namespace

constinit const KernelSet& kPortableKernelSet = kPortable;
constinit const std::span<const KernelSet> kFasterKernelSets = kFaster;

namespace {

// Half of the blocks have small products, which meet every rounding of the transform, and half
// any products, which overflow it.
constexpr size_t kKnownAnswerBlocks = 16;
constexpr int kSmallProducts = 64;
// Three steps of the widest kernels, and a tail that they leave to the portable ones.
constexpr size_t kWidestStep = 32;
constexpr size_t kKnownAnswerWidth = 3 * kWidestStep + 5;
// A sample stride wider than a block, and bytes beyond every output, show a write out of place.
constexpr size_t kKnownAnswerStride = kBlockSide + 3;
constexpr uint8_t kUnwritten = 0xA5;

bool transformsAsPortable(const KernelSet& kernels, std::minstd_rand& random) {
  for (size_t i = 0; i < kKnownAnswerBlocks; ++i) {
    const bool small = i % 2 == 0;
    Block coefficients, quantization;
    for (size_t k = 0; k < kBlockSize; ++k) {
      coefficients[k] = int16_t(small ? int(random() % (2 * kSmallProducts + 1)) - kSmallProducts
                                      : int(random()));
      quantization[k] = int16_t(small ? 1 : uint8_t(random()));
    }
    Block remaining = coefficients, expectedRemaining = coefficients;
    std::array<uint8_t, kBlockSide * kKnownAnswerStride> samples, expected;
    samples.fill(kUnwritten);
    expected.fill(kUnwritten);
    kernels.InverseDCT(remaining, quantization, samples.data(), kKnownAnswerStride);
    kPortableKernelSet.InverseDCT(expectedRemaining, quantization, expected.data(),
                                  kKnownAnswerStride);
    if (samples != expected || remaining != expectedRemaining) return false;
  }
  return true;
}

bool convertsAsPortable(const KernelSet& kernels, std::minstd_rand& random) {
  std::array<std::array<uint8_t, kKnownAnswerWidth>, kChannels> ycc;
  for (auto& channel : ycc) std::ranges::generate(channel, [&] { return uint8_t(random()); });
  const YccLine line = {ycc[0].data(), ycc[1].data(), ycc[2].data()};
  using Rgb = std::array<uint8_t, kChannels*(kKnownAnswerWidth + 1)>;
  const auto converted = [&](auto convert) {
    Rgb rgb;
    rgb.fill(kUnwritten);
    convert(line, kKnownAnswerWidth, rgb.data());
    return rgb;
  };
  return converted(kernels.convertFullChroma) == converted(kPortableKernelSet.convertFullChroma) &&
         converted(kernels.convertHalfChroma) == converted(kPortableKernelSet.convertHalfChroma);
}

}  // namespace

bool agreesWithPortable(const KernelSet& kernels) {
  std::minstd_rand random(1);
  return transformsAsPortable(kernels, random) && convertsAsPortable(kernels, random);
}

const KernelSet& chosenKernelSet() {
  static const KernelSet& kChosen =
      platform::chooseKernel(kFasterKernelSets, kPortableKernelSet, agreesWithPortable);
  return kChosen;
}

}  // namespace codec::jpeg
