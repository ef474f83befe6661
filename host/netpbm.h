#pragma once

#include "host/raster_slab.h"

namespace host {

// Writes a binary PPM, PGM or PBM file, by the bitmap's format; the path is UTF-8. Answers 0, or
// the C library's error number.
int saveAsNetpbm(const RasterSlab& bitmap, const char* path) noexcept;

}  // namespace host
