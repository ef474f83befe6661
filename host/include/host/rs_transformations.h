// New bitmaps from old ones. Each result lies in global memory and belongs to the caller; it has
// the source's resolution, lines without padding and no preview. It is null when memory is short,
// and when the source or the result would have no pixels.
#pragma once

#include "host/export.h"
#include "host/raster_slab.h"

struct progress_callback;

class HOST_EXPORT rsTransformations {
 public:
  enum resizeType {
    // For reducing: a pixel is the mean of those that it covers. Black and white becomes grey.
    rtAverage = 0,
    // For enlarging: a pixel lies between its neighbours. The format stays.
    rtLinear = 1,
  };

  // The last three arguments are not used.
  static RasterSlab* CreateResized(const RasterSlab* source, unsigned width, unsigned height,
                                   resizeType type, bool exact, progress_callback* progress,
                                   bool temporary) noexcept;

  // Counter-clockwise. Null unless the angle is a multiple of 90. `progress` is not used.
  static RasterSlab* CreateRotated(const RasterSlab* source, double degrees,
                                   progress_callback* progress) noexcept;
};
