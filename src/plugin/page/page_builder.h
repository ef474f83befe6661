#pragma once

#include <cstdint>
#include <optional>

#include "plugin/page/bitmap.h"
#include "plugin/page/page_layout.h"

namespace plugin {

// Assembles one page from the top down. Its bitmap has the full size from the start, so each line
// is written once and never moved. All members throw BitmapFailure.
class PageBuilder {
 public:
  explicit PageBuilder(const PageLayout& layout);

  // Takes enlarged lines. What lies outside the page is cut off.
  void append(const Lines& lines);

  // Fills what is still missing with white and gives the page away, upright. `isLongEdgeBack` is
  // none unless the sheet is bound on its long edge.
  Bitmap finish(std::optional<bool> isLongEdgeBack);

 private:
  const bool needRotateImageOnHost_;
  Bitmap page_;
  uint32_t linesWritten_ = 0;
};

}  // namespace plugin
