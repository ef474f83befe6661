#include <gtest/gtest.h>

#include <random>

#include "codec/jpeg/kernels.h"
#include "codec/jpeg_model.h"
#include "support/bytes.h"

namespace codec::jpeg {
namespace {

using Samples = std::array<uint8_t, kBlockSize>;

Samples transformed(const Kernels& kernels, Block coefficients, const Block& quantization) {
  Samples samples;
  kernels.InverseDCT(coefficients, quantization, samples.data(), kBlockSide);
  EXPECT_EQ(coefficients, Block{});
  return samples;
}

class JpegKernels : public testing::TestWithParam<const Kernels*> {};

INSTANTIATE_TEST_SUITE_P(, JpegKernels, testing::Values(&kPortableKernels, &bestKernels()),
                         [](const auto& set) { return set.index == 0 ? "Portable" : "Best"; });

// A product that is rounded the wrong way changes about one sample in 65536.
TEST_P(JpegKernels, InverseDctIsExact) {
  std::minstd_rand random(1);
  for (int round = 0; round < 10000; ++round) {
    const int limit = 2 << round % 6;
    Block coefficients, quantization;
    std::array<int, kBlockSize> products;
    for (size_t i = 0; i < kBlockSize; ++i) {
      const size_t index = blockIndex(i / kBlockSide, i % kBlockSide);
      coefficients[index] = int16_t(int(random() % (2 * limit + 1)) - limit);
      quantization[index] = int16_t(1 + random() % 7);
      products[i] = coefficients[index] * quantization[index];
    }
    ASSERT_EQ(transformed(*GetParam(), coefficients, quantization),
              test::modelInverseDct(products));
  }
}

TEST_P(JpegKernels, ColorIsExactForEveryChroma) {
  constexpr size_t kChromas = 0x10000;
  const test::Bytes y = test::noise(2 * kChromas, 2);
  test::Bytes cb, cr;
  for (size_t i = 0; i < kChromas; ++i) {
    cb.push_back(uint8_t(i));
    cr.push_back(uint8_t(i / 256 + 7 * i));
  }
  for (const size_t pixelsPerChroma : {1, 2}) {
    const size_t width = kChromas * pixelsPerChroma - 1;
    test::Bytes expected, rgb(3 * width);
    for (size_t x = 0; x < width; ++x) {
      const auto pixel = test::modelRgb(y[x], cb[x / pixelsPerChroma], cr[x / pixelsPerChroma]);
      expected.insert(expected.end(), pixel.begin(), pixel.end());
    }
    const auto convert =
        pixelsPerChroma == 1 ? GetParam()->convertFullChroma : GetParam()->convertHalfChroma;
    convert({y.data(), cb.data(), cr.data()}, width, rgb.data());
    EXPECT_TRUE(rgb == expected) << pixelsPerChroma;
  }
}

TEST(JpegKernelSets, AgreeOnBlocksThatOverflow) {
  std::minstd_rand random(3);
  for (int round = 0; round < 200; ++round) {
    Block coefficients, quantization;
    for (int16_t& value : coefficients) value = int16_t(random());
    for (int16_t& value : quantization) value = uint8_t(random());
    ASSERT_EQ(transformed(bestKernels(), coefficients, quantization),
              transformed(kPortableKernels, coefficients, quantization));
  }
}

}  // namespace
}  // namespace codec::jpeg
