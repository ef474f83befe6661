#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace simulator {

enum class ColorMode { LineArt, Halftone, Gray, Color };

constexpr bool isBilevel(ColorMode mode) {
  return mode == ColorMode::LineArt || mode == ColorMode::Halftone;
}

// Lines top down and unpadded. Colour is R, G, B. A bi-level line fills whole bytes, the first
// pixel in the most significant bit, and 1 is black.
struct Image {
  Image() = default;
  // All bytes zero.
  Image(uint32_t pixelsAcross, uint32_t lineCount, ColorMode colorMode);

  size_t bytesPerLine() const;
  std::span<const uint8_t> lines(uint32_t first, uint32_t count) const;

  bool operator==(const Image&) const = default;

  uint32_t width = 0;
  uint32_t height = 0;
  ColorMode mode = ColorMode::Color;
  std::vector<uint8_t> bytes;
};

Image turnedClockwise(Image image, unsigned quarterTurns);

// The contents of a binary PBM, PGM or PPM file, by the image's mode, and that file's extension.
std::string toPnm(const Image& image);
const char* pnmExtension(const Image& image);

}  // namespace simulator
