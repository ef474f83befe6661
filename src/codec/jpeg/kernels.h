// The decoder's inner loops. Every set gives the same samples, for any input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/jpeg/block.h"

namespace codec::jpeg {

inline constexpr size_t kChannels = 3;  // of a pixel: R, G, B

// The samples of one line of pixels.
struct YccLine {
  const uint8_t* y;
  const uint8_t* cb;
  const uint8_t* cr;
};

struct Kernels {
  // Dequantises and transforms into 8 lines that lie `stride` apart. Leaves the coefficients zero.
  void (*InverseDCT)(Block& coefficients, const Block& quantization, uint8_t* samples,
                     size_t stride);

  // Both write `width` R, G, B triplets. In the second, a chroma sample serves two pixels.
  void (*convertFullChroma)(YccLine line, size_t width, uint8_t* rgb);
  void (*convertHalfChroma)(YccLine line, size_t width, uint8_t* rgb);
};

extern const Kernels kPortableKernels;
extern const Kernels kAvx2Kernels;

// The fastest set that this processor can run.
const Kernels& bestKernels();

}  // namespace codec::jpeg
