// Turns a colour page into what a scanner reads from it.
#pragma once

#include "simulator/page/image.h"

namespace simulator {

// Dims the paper a little and puts each sample off by up to `levels`.
void addNoise(Image& page, uint8_t levels, unsigned seed);

Image inMode(Image colorPage, ColorMode mode);

}  // namespace simulator
