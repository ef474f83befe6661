#pragma once

#include <cstdint>

#include "simulator/jpeg_encoder.h"
#include "simulator/page/document.h"

namespace bench {

inline constexpr uint8_t kSensorNoise = 3;
inline constexpr simulator::JpegOptions kScanJpeg = {.quality = 85, .subsampled = true};

// A page that looks like a scan: text, a picture and a sensor's noise.
inline simulator::Image scannedA4(uint32_t dpi, simulator::ColorMode mode) {
  return simulator::drawPage(
      {.width = 2480 * dpi / 300, .height = 3508 * dpi / 300, .mode = mode, .noise = kSensorNoise});
}

}  // namespace bench
