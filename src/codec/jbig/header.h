// The bi-level image header (BIH) that starts a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace codec::jbig {

inline constexpr size_t kHeaderSize = 20;
inline constexpr uint32_t kUnknownHeight = 0xFFFFFFFF;

struct Header {
  uint8_t lowestLayer;
  uint8_t differentialLayers;
  uint8_t planes;
  uint32_t width;
  uint32_t height;
  uint32_t stripeLines;
  uint8_t maxAdaptiveOffset;
  bool twoLineTemplate;
  bool variableHeight;
  bool typicalPrediction;

  size_t bytesPerLine() const { return size_t((uint64_t{width} + 7) / 8); }
};

// The fields as the stream states them, whatever they say. None for a stream shorter than the
// header.
std::optional<Header> parseHeader(std::span<const uint8_t> stream);

// None unless the image has one layer, one plane, and a size from one pixel to kMaxDecodedSize.
std::optional<Header> readHeader(std::span<const uint8_t> stream);

}  // namespace codec::jbig
