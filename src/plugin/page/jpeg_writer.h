#pragma once

#include <string>

#include "host/raster_slab.h"
#include "plugin/glue/progress.h"

namespace plugin {

// Writes a colour or grey bitmap as a baseline JPEG file of quality 90. The path is UTF-8.
//
// False for any other bitmap, for a file that cannot be opened (which is only logged), after the
// error key of a failure in the JPEG library, and when `progress` says stop. What was written by
// then stays on the disk. Throws std::exception when there is no memory or thread to work with.
[[nodiscard]] bool write_JPEG_file(const std::string& path, const RasterSlab& bitmap,
                                   ProgressRange* progress = nullptr);

}  // namespace plugin
