/*
 * Stores pixels by mode, turns images by quarters and writes them as binary PNM. bytesPerLine
 * defines the line layout on which allocation, line access and turning all rely.
 */
#include "simulator/page/image.h"

namespace simulator {
namespace {

void copyPixel(const uint8_t* fromLine, size_t fromX, uint8_t* toLine, size_t toX, ColorMode mode) {
  if (isBilevel(mode)) {
    // Moves the source bit to the top, masks it and shifts it into place. Only ones are written,
    // so the target must start out zeroed.
    toLine[toX / 8] |= (fromLine[fromX / 8] << fromX % 8 & 0x80) >> toX % 8;
  } else if (mode == ColorMode::Gray) {
    toLine[toX] = fromLine[fromX];
  } else {
    for (size_t i = 0; i < 3; ++i) toLine[3 * toX + i] = fromLine[3 * fromX + i];
  }
}

Image quarterTurned(const Image& from) {
  Image to(from.height, from.width, from.mode);
  const size_t stride = to.bytesPerLine();
  for (uint32_t y = 0; y < from.height; ++y) {
    const uint8_t* line = from.lines(y, 1).data();
    for (uint32_t x = 0; x < from.width; ++x) {
      // Line y becomes a column counted from the right: the top line ends up rightmost.
      copyPixel(line, x, to.bytes.data() + x * stride, from.height - 1 - y, from.mode);
    }
  }
  return to;
}

}  // namespace

// bytes is declared last because its size is computed from the width, height and mode set before
// it.
Image::Image(uint32_t pixelsAcross, uint32_t lineCount, ColorMode colorMode)
    : width(pixelsAcross), height(lineCount), mode(colorMode), bytes(bytesPerLine() * height) {}

size_t Image::bytesPerLine() const {
  // Rounds up to whole bytes: 9 pixels take 2.
  if (isBilevel(mode)) return (size_t{width} + 7) / 8;
  return size_t{width} * (mode == ColorMode::Color ? 3 : 1);
}

std::span<const uint8_t> Image::lines(uint32_t first, uint32_t count) const {
  // The view points into this image's bytes, and the lines asked for must lie within its height.
  return std::span(bytes).subspan(first * bytesPerLine(), count * bytesPerLine());
}

Image turnedClockwise(Image image, unsigned quarterTurns) {
  for (unsigned i = 0; i < quarterTurns % 4; ++i) image = quarterTurned(image);
  return image;
}

std::string toPnm(const Image& image) {
  const bool bilevel = isBilevel(image.mode);
  std::string file = bilevel ? "P4\n" : image.mode == ColorMode::Gray ? "P5\n" : "P6\n";
  file += std::to_string(image.width) + ' ' + std::to_string(image.height);
  // The bi-level format has no line for the highest sample value.
  file += bilevel ? "\n" : "\n255\n";
  return file.append(image.bytes.begin(), image.bytes.end());
}

const char* pnmExtension(const Image& image) {
  return isBilevel(image.mode) ? ".pbm" : image.mode == ColorMode::Gray ? ".pgm" : ".ppm";
}

}  // namespace simulator
