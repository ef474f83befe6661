// The pages that lie in the simulated scanner: a made-up report with text, a picture, a chart,
// patches of pure red, green and blue, a page number and an arrow that shows which way is up.
#pragma once

#include "simulator/page/image.h"

namespace simulator {

struct PageDesign {
  // The whole sheet is fitted into these pixels, however few.
  uint32_t width = 0;
  uint32_t height = 0;
  ColorMode mode = ColorMode::Color;
  unsigned number = 1;  // printed on the page; text, colours and picture vary with it
  uint8_t noise = 0;    // a sensor's: samples are off by up to so many levels (3 is typical)

  bool operator==(const PageDesign&) const = default;
};

// The same design gives the same page.
Image drawPage(const PageDesign& design);

}  // namespace simulator
