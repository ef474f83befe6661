#pragma once

#include <cstdint>
#include <vector>

#include "simulator/page/image.h"

namespace simulator {

struct JpegOptions {
  int quality = 85;
  bool subsampled = true;        // 4:2:0, else 4:4:4
  unsigned restartInterval = 0;  // in units; 0: none
  bool optimizedTables = false;
};

// So many lines of a grey or colour image as one baseline stream, coded by libjpeg-turbo.
std::vector<uint8_t> encodeJpeg(const Image& image, uint32_t firstLine, uint32_t lineCount,
                                const JpegOptions& options = {});

}  // namespace simulator
