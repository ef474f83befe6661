/*
 * Collects a page's lines in a bitmap of the full size, then fills, turns and hands it over.
 * finish ends the builder's work: page_ is null after it, so neither append nor finish may follow.
 */
#include "plugin/page/page_builder.h"

#include <utility>

#include "plugin/glue/output.h"

namespace plugin {
namespace {

constexpr char kLockFailed[] = "images[pageNumber]->Lock FAIL";

}  // namespace

PageBuilder::PageBuilder(const PageLayout& layout)
    : needRotateImageOnHost_(layout.needRotateImageOnHost),
      page_(makeBitmap(layout.size, layout.format, int(layout.resolution), Keeping::Lasting)) {
  if (!page_) throw BitmapFailure("new RasterSlab  FAIL");
}

void PageBuilder::append(const Lines& lines) {
  const LoggedStep step("-- add the block to the result image");
  // copyLines answers no more than the lines left, so linesWritten_ stops at the page's height and
  // further calls add nothing.
  linesWritten_ += copyLines(lines, *page_, linesWritten_, kLockFailed);
}

Bitmap PageBuilder::finish(std::optional<bool> isLongEdgeBack) {
  // Has to come before the turns, since the missing lines are at the bottom only while the page
  // lies as it was scanned.
  fillWhite(*page_, linesWritten_, kLockFailed);
  if (needRotateImageOnHost_) {
    const LoggedStep step("-- CreateRotated for needRotateImageOnHost");
    if (!turn(page_, Turn::Quarter)) {
      throw BitmapFailure("rsTransformations::CreateRotated needRotateImageOnHost FAIL");
    }
  }
  if (isLongEdgeBack.has_value()) {
    const LoggedStep step("-- CreateRotated for IsDuplexLongEdgeSecondPage");
    if (*isLongEdgeBack && !turn(page_, Turn::Half)) {
      throw BitmapFailure("rsTransformations::CreateRotated IsDuplexLongEdgeSecondPage FAIL");
    }
  }
  return std::move(page_);
}

}  // namespace plugin
