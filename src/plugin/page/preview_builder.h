// The small colour picture that shows a page while it is being scanned.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/page/bitmap.h"
#include "plugin/page/kf_block.h"
#include "plugin/page/page_layout.h"

namespace plugin {

// Picks the blocks at which the host is shown the preview and told the progress: about one in every
// ten points, and the last of each page.
class ProgressSteps {
 public:
  explicit ProgressSteps(const PageLayout& page)
      : needRotateImageOnHost_(page.needRotateImageOnHost) {}

  // To be asked once for each block, in order.
  bool isStep(int percent);

 private:
  const bool needRotateImageOnHost_;
  int lastStep_ = -1;
};

// Draws the preview of one page, block by block. All members throw BitmapFailure.
class PreviewBuilder {
 public:
  PreviewBuilder(const PageLayout& page, Size size, Pipeline pipeline);

  // False, and nothing is drawn, when the lines cannot be scaled.
  [[nodiscard]] bool append(const Lines& lines);

  // For the complete preview: turns it as its page is turned, a page on its side and the back of a
  // sheet bound on its long edge, so that it shows the page as the host gets it. False when it
  // cannot turn.
  [[nodiscard]] bool turnAsThePage(bool isLongEdgeBack);

  // What has been drawn so far, as a JPEG file. False when it cannot be written.
  [[nodiscard]] bool write(const std::string& path) const;

  // Gives the page a copy, filled with white to the preview's full height.
  void attachTo(RasterSlab& page);

 private:
  uint32_t linesFor(Size block);
  void pad(const char* step);
  uint32_t grow(uint32_t lines, const char* step);

  const PageLayout page_;
  const Size size_;
  const Pipeline pipeline_;
  Bitmap preview_;
  Bitmap strip_;
  double carry_ = 0;  // the fractions of a line that earlier blocks have left over
};

}  // namespace plugin
