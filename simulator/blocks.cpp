/*
 * Cuts a page into blocks from top to bottom and encodes each on its own, as JPEG, JBIG or raw
 * lines.
 */
#include "simulator/blocks.h"

#include <algorithm>

namespace simulator {
namespace {

constexpr size_t kSmallestBlock = 17;

// With a width of 2, the line RGBRGB becomes RRGGBB. The input has to consist of whole lines.
Bytes inPlanes(std::span<const uint8_t> triplets, size_t width) {
  Bytes planes(triplets.size());
  for (size_t line = 0; line < triplets.size(); line += 3 * width) {
    for (size_t color = 0; color < 3; ++color) {
      const uint8_t* from = &triplets[line + color];
      uint8_t* to = &planes[line + color * width];
      for (size_t x = 0; x < width; ++x) to[x] = from[3 * x];
    }
  }
  return planes;
}

Bytes encode(const Image& page, uint32_t top, uint32_t count, Compression compression,
             const Coding& coding) {
  const auto lines = page.lines(top, count);
  // The value() call throws if the compression was chosen without options for it.
  if (compression == Compression::Jpeg) return encodeJpeg(page, top, count, coding.jpeg.value());
  if (compression == Compression::Jbig) {
    return encodeJbig(lines, page.width, count, coding.jbig.value());
  }
  if (page.mode == ColorMode::Color && coding.colorPlanes) return inPlanes(lines, page.width);
  return {lines.begin(), lines.end()};
}

}  // namespace

std::vector<Block> cutIntoBlocks(const Image& page, Compression compression, const Coding& coding) {
  // A step of 0 would never reach the end of the page.
  const uint32_t step = std::max<uint32_t>(coding.blockLines, 1);
  const auto width = static_cast<uint16_t>(isBilevel(page.mode) ? page.bytesPerLine() : page.width);
  std::vector<Block> blocks;
  for (uint32_t top = 0; top < page.height; top += step) {
    // The last block takes what is left: 300 lines in steps of 128 give 128, 128 and 44.
    const uint32_t count = std::min(step, page.height - top);
    Bytes data = encode(page, top, count, compression, coding);
    // Only lengthens, with zero bytes; longer data keeps its size.
    data.resize(std::max(data.size(), kSmallestBlock));
    blocks.push_back({std::move(data), static_cast<uint16_t>(count), width});
  }
  return blocks;
}

}  // namespace simulator
