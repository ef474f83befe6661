#pragma once

#include <cstdint>

#include "simulator/page/document.h"

namespace bench {

// A page that looks like a scan: text, a picture and a sensor's noise.
inline simulator::Image scannedA4(uint32_t dpi, simulator::ColorMode mode) {
  constexpr uint8_t kSensorNoise = 3;
  return simulator::drawPage(
      {.width = 2480 * dpi / 300, .height = 3508 * dpi / 300, .mode = mode, .noise = kSensorNoise});
}

}  // namespace bench
