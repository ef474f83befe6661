#include "simulator/jbig/test_image.h"

namespace simulator {

// Draws white lines, then pseudo-random ones, then lines in which each random byte stands four
// times in a row.
std::vector<uint8_t> jbigTestImage() {
  constexpr uint32_t kLineBytes = kJbigTestImageWidth / 8;
  constexpr uint32_t kFirstRandomLine = 192;
  constexpr uint32_t kFirstPeriodicLine = 1023;

  uint32_t random = 1;
  const auto randomPixels = [&random] {
    uint8_t pixels = 0;
    for (int i = 0; i < 8; ++i) {
      // A shift register fed from four of its own bits; its state runs on across bytes and lines,
      // so an extra or missing draw would change all later pixels.
      random = random << 1 | ((random ^ random >> 2 ^ random >> 11 ^ random >> 15) & 1);
      pixels = static_cast<uint8_t>(pixels << 1 | ((random & 3) == 0));
    }
    return pixels;
  };

  std::vector<uint8_t> bits(kLineBytes * kJbigTestImageHeight);
  for (uint32_t y = kFirstRandomLine; y < kJbigTestImageHeight; ++y) {
    uint8_t* line = &bits[y * kLineBytes];
    for (uint32_t i = 0; i < kLineBytes; ++i) {
      line[i] = y < kFirstPeriodicLine || i % 4 == 0 ? randomPixels() : line[i - 1];
    }
  }
  return bits;
}

}  // namespace simulator
