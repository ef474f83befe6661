#pragma once

#include "host/raster_slab.h"

// The userdata that is a page in Lua. Once it has its metatable, the collector frees the bitmap.
struct LBitmap {
  // The host keeps the metatable in Lua's registry under this name.
  static constexpr const char* kMetatable = "LBitmap";

  RasterSlab* bitmap;
  LBitmap* self;
};
