// Cuts a page into the image blocks in which it travels.
#pragma once

#include <optional>

#include "simulator/jbig/encoder.h"
#include "simulator/jpeg_encoder.h"
#include "simulator/wire.h"

namespace simulator {

struct Coding {
  // A compression is offered when it has options, and a host takes what is offered.
  std::optional<JpegOptions> jpeg{};  // for grey and colour
  std::optional<JbigOptions> jbig{};  // for line art and halftone
  bool colorPlanes = false;           // a raw colour line is all its R, then its G, then its B
  uint16_t blockLines = 128;
};

struct Block {
  Bytes data;  // not encrypted; filled up to 17 bytes, since fewer mean "empty" to the host
  uint16_t lines = 0;
  uint16_t width = 0;  // pixels, but bytes in the bi-level modes
};

// `compression` is None or one that `coding` offers for the page's mode.
std::vector<Block> cutIntoBlocks(const Image& page, Compression compression, const Coding& coding);

}  // namespace simulator
