#include <gtest/gtest.h>

#include <random>

#include "codec/jpeg/kernels.h"
#include "codec/jpeg_model.h"
#include "support/bytes.h"
#include "support/kernel_test.h"

namespace codec::jpeg {
namespace {

using Samples = std::array<uint8_t, kBlockSize>;

Samples transformed(const KernelSet& kernels, Block coefficients, const Block& quantization) {
  Samples samples;
  kernels.InverseDCT(coefficients, quantization, samples.data(), kBlockSide);
  EXPECT_EQ(coefficients, Block{});
  return samples;
}

KF_KERNEL_TEST_SUITES(JpegKernels, FasterJpegKernels, KernelSet, kFasterKernelSets,
                      kPortableKernelSet);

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
    ASSERT_EQ(transformed(GetParam(), coefficients, quantization), test::modelInverseDct(products));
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
        pixelsPerChroma == 1 ? GetParam().convertFullChroma : GetParam().convertHalfChroma;
    convert({y.data(), cb.data(), cr.data()}, width, rgb.data());
    EXPECT_TRUE(rgb == expected) << pixelsPerChroma;
  }
}

TEST_P(FasterJpegKernels, AgreeWithThePortableOnBlocksThatOverflow) {
  std::minstd_rand random(3);
  for (int round = 0; round < 200; ++round) {
    Block coefficients, quantization;
    for (int16_t& value : coefficients) value = int16_t(random());
    for (int16_t& value : quantization) value = uint8_t(random());
    ASSERT_EQ(transformed(GetParam(), coefficients, quantization),
              transformed(kPortableKernelSet, coefficients, quantization));
  }
}

// A check before the choice that turned a right set away would leave the decoder on the portable
// one, and no other test would see it.
TEST_P(FasterJpegKernels, PassTheCheckBeforeTheyAreChosen) {
  EXPECT_TRUE(agreesWithPortable(GetParam()));
}

// Each is wrong only where a test of small blocks, or of short lines, would not look.
KernelSet wrongKernels(std::string_view name) {
  KernelSet kernels = kPortableKernelSet;
  kernels.name = name;
  if (name == "LargeProducts") {
    kernels.InverseDCT = [](Block& coefficients, const Block& quantization, uint8_t* samples,
                            size_t stride) {
      const bool large = quantization[0] > 1;
      kPortableKernelSet.InverseDCT(coefficients, quantization, samples, stride);
      if (large) samples[stride + 1] ^= 1;
    };
  } else if (name == "LongLine") {
    kernels.convertFullChroma = [](YccLine line, size_t width, uint8_t* rgb) {
      constexpr size_t kLatePixel = 64;
      kPortableKernelSet.convertFullChroma(line, width, rgb);
      if (width > kLatePixel) rgb[kChannels * kLatePixel] ^= 1;
    };
  } else if (name == "PastTheLine") {
    kernels.convertHalfChroma = [](YccLine line, size_t width, uint8_t* rgb) {
      kPortableKernelSet.convertHalfChroma(line, width, rgb);
      rgb[kChannels * width] = 0;
    };
  } else if (name == "LeavesCoefficients") {
    kernels.InverseDCT = [](Block& coefficients, const Block& quantization, uint8_t* samples,
                            size_t stride) {
      const int16_t last = coefficients.back();
      kPortableKernelSet.InverseDCT(coefficients, quantization, samples, stride);
      coefficients.back() = last;
    };
  }
  return kernels;
}

TEST(JpegKernelCheck, TurnsAwayASetThatIsWrongAnywhere) {
  for (const char* name : {"LargeProducts", "LongLine", "PastTheLine", "LeavesCoefficients"}) {
    EXPECT_FALSE(agreesWithPortable(wrongKernels(name))) << name;
  }
  EXPECT_TRUE(agreesWithPortable(wrongKernels("Right")));
}

}  // namespace
}  // namespace codec::jpeg
