#include "codec/jpeg/kernels.h"

#include <array>

#include "codec/jpeg/arithmetic.h"
#include "codec/jpeg/avx2/kernels.h"
#include "platform/cpu.h"

namespace codec::jpeg {
namespace {

// Two's complement numbers that may wrap.
using Line = std::array<uint32_t, kBlockSide>;

constexpr uint32_t product(uint32_t factor, uint32_t x) { return factor * x; }

// factor * x / kDctOne, rounded down, without needing more than 32 bits.
constexpr uint32_t scaledProduct(uint32_t factor, uint32_t x) {
  return uint32_t(int32_t(x) >> kDctBits) * factor + (x % kDctOne * factor >> kDctBits);
}

template <uint32_t (*multiply)(uint32_t, uint32_t), uint32_t kScale>
Line transform(const Line& x) {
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

void inverseDct(Block& coefficients, const Block& quantization, uint8_t* samples, size_t stride) {
  std::array<Line, kBlockSide> rows;
  for (size_t column = 0; column < kBlockSide; ++column) {
    Line x;
    for (size_t row = 0; row < kBlockSide; ++row) {
      const size_t index = blockIndex(row, column);
      x[row] = uint32_t(int16_t(coefficients[index] * quantization[index]));
    }
    const Line y = transform<product, kDctOne>(x);
    for (size_t row = 0; row < kBlockSide; ++row) rows[row][column] = y[row];
  }
  for (size_t row = 0; row < kBlockSide; ++row) {
    const Line y = transform<scaledProduct, 1>(rows[row]);
    std::transform(y.begin(), y.end(), samples + row * stride, sampleOf);
  }
  coefficients = {};
}

// Chroma moves a sample by less than this either way.
constexpr int kChromaReach = 256;

// A look-up is quicker than two comparisons.
constexpr auto kClamped = [] {
  std::array<uint8_t, 256 + 2 * kChromaReach> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = clampSample(int(i) - kChromaReach);
  return table;
}();

template <size_t kPixelsPerChroma>
void convert(YccLine line, size_t width, uint8_t* rgb) {
  for (size_t x = 0; x < width;) {
    const int cb = *line.cb++ - kCenter;
    const int cr = *line.cr++ - kCenter;
    const int red = (kSampleHalf + kCrToRed * cr) >> kSampleBits;
    const int green = (kSampleHalf + kCbToGreen * cb + kCrToGreen * cr) >> kSampleBits;
    const int blue = (kSampleHalf + kCbToBlue * cb) >> kSampleBits;
    for (size_t i = 0; i < kPixelsPerChroma && x < width; ++i) {
      const int y = line.y[x++] + kChromaReach;
      *rgb++ = kClamped[y + red];
      *rgb++ = kClamped[y + green];
      *rgb++ = kClamped[y + blue];
    }
  }
}

}  // namespace

const Kernels kPortableKernels = {inverseDct, convert<1>, convert<2>};
const Kernels kAvx2Kernels = {avx2::inverseDct, avx2::convertFullChroma, avx2::convertHalfChroma};

const Kernels& bestKernels() { return platform::cpuHasAvx2() ? kAvx2Kernels : kPortableKernels; }

}  // namespace codec::jpeg
