/*
 * Roughens the samples of a page with seeded noise, and reduces a colour page to gray bytes or to
 * packed bits that are set where it is dark.
 */
#include "simulator/page/sensor.h"

#include <algorithm>

#include "simulator/page/random.h"

namespace simulator {
namespace {

constexpr uint8_t kLineArtThreshold = 160;

// An ordered dither.
constexpr uint8_t kHalftoneThresholds[4][4] = {
    {8, 136, 40, 168}, {200, 72, 232, 104}, {56, 184, 24, 152}, {248, 120, 216, 88}};

// ITU-R BT.601, in 256ths.
uint8_t luminance(const uint8_t* rgb) {
  return static_cast<uint8_t>((77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2] + 128) >> 8);
}

}  // namespace

void addNoise(Image& page, uint8_t levels, unsigned seed) {
  if (levels == 0) return;
  Random random(seed);
  for (uint8_t& sample : page.bytes) {
    // Dimming makes room for the error: with 10 levels, 255 becomes 245 and ends between 235 and
    // 255. So only the low end needs a clamp.
    const int dimmed = sample * (UINT8_MAX - levels) / UINT8_MAX;
    const int error = static_cast<int>(random.below(2 * levels + 1)) - levels;
    sample = static_cast<uint8_t>(std::max(dimmed + error, 0));
  }
}

Image inMode(Image colorPage, ColorMode mode) {
  if (mode == ColorMode::Color) return colorPage;
  Image page(colorPage.width, colorPage.height, mode);
  const uint8_t* pixel = colorPage.bytes.data();
  for (uint32_t y = 0; y < page.height; ++y) {
    uint8_t* line = page.bytes.data() + y * page.bytesPerLine();
    for (uint32_t x = 0; x < page.width; ++x, pixel += 3) {
      const uint8_t level = luminance(pixel);
      if (mode == ColorMode::Gray) {
        line[x] = level;
      } else if (level < (mode == ColorMode::LineArt ? kLineArtThreshold
                                                     : kHalftoneThresholds[y % 4][x % 4])) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Bits are set but not
        // cleared here, so the new page has to start zeroed.
        line[x / 8] |= 0x80 >> x % 8;
      }
    }
  }
  return page;
}

}  // namespace simulator
