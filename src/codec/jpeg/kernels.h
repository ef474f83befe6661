// The decoder's inner loops. Every set gives the same samples, for any input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "codec/jpeg/block.h"
#include "platform/cpu.h"

namespace codec::jpeg {

inline constexpr size_t kChannels = 3;  // of a pixel: R, G, B

// The samples of one line of pixels.
struct YccLine {
  const uint8_t* y;
  const uint8_t* cb;
  const uint8_t* cr;
};

struct KernelSet {
  std::string_view name;
  platform::CpuFeature needs;

  // Dequantises and transforms into 8 lines that lie `stride` apart. Leaves the coefficients zero.
  void (*InverseDCT)(Block& coefficients, const Block& quantization, uint8_t* samples,
                     size_t stride);

  // Both write `width` R, G, B triplets. In the second, a chroma sample serves two pixels.
  void (*convertFullChroma)(YccLine line, size_t width, uint8_t* rgb);
  void (*convertHalfChroma)(YccLine line, size_t width, uint8_t* rgb);
};

extern const KernelSet& kPortableKernelSet;
// Fastest first.
extern const std::span<const KernelSet> kFasterKernelSets;

// Whether `kernels` give the portable set's samples for blocks of every range and for lines that
// end between two vector steps.
bool agreesWithPortable(const KernelSet& kernels);

// The first faster set that this processor runs and that agrees with the portable one, else the
// portable one; chosen once.
const KernelSet& chosenKernelSet();

}  // namespace codec::jpeg
