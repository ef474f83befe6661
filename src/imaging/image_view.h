// Images in memory that somebody else owns, and their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace imaging {

constexpr uint32_t kBlackWhiteBits = 1;
constexpr uint32_t kGrayBits = 8;
constexpr uint32_t kRgbBits = 24;
constexpr uint32_t kRgbBytes = 3;

constexpr bool isKnownDepth(uint32_t bitsPerPixel) {
  return bitsPerPixel == kBlackWhiteBits || bitsPerPixel == kGrayBits || bitsPerPixel == kRgbBits;
}

constexpr uint64_t bytesForBits(uint64_t bits) { return (bits + 7) / 8; }

constexpr uint64_t lineBytes(uint32_t width, uint32_t bitsPerPixel) {
  return bytesForBits(uint64_t{width} * bitsPerPixel);
}

// Whether each line of 1-bit pixels starts at a whole byte, or right after the line before.
enum class LineLayout { Padded, Packed };

// None unless both sides and the answer fit into 32 bits, of which the highest value is reserved.
constexpr std::optional<uint32_t> imageBytes(uint64_t width, uint64_t height, uint32_t bitsPerPixel,
                                             LineLayout layout) {
  constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();
  if (width > kLimit || height > kLimit) return std::nullopt;
  uint64_t lineBits = width * bitsPerPixel;
  if (layout == LineLayout::Padded) lineBits = 8 * bytesForBits(lineBits);
  if (height > 0 && lineBits > 8 * (kLimit - 1) / height) return std::nullopt;
  return static_cast<uint32_t>(bytesForBits(lineBits * height));
}

template <typename Byte>
struct ImageView {
  Byte* top;
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;
  ptrdiff_t stride = static_cast<ptrdiff_t>(lineBytes(width, bitsPerPixel));

  Byte* line(uint32_t y) const { return top + static_cast<ptrdiff_t>(y) * stride; }

  // Of an image with at least one line.
  ImageView upsideDown() const { return {line(height - 1), width, height, bitsPerPixel, -stride}; }
};

using SourceImage = ImageView<const uint8_t>;
using TargetImage = ImageView<uint8_t>;

}  // namespace imaging
