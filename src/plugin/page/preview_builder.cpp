/*
 * Draws a reduced colour copy of a page while its blocks arrive, and decides at which percentages
 * it is worth showing. append scales a block by way of a host strip that is used again, and adds
 * the result at the bottom of the preview. The turns come after the last append, because new lines
 * go to the bottom of the bitmap as it then lies. The result is written as a JPEG file or attached
 * to a host page.
 */
#include "plugin/page/preview_builder.h"

#include <algorithm>
#include <cmath>

#include "host/rs_transformations.h"
#include "plugin/glue/output.h"
#include "plugin/page/jpeg_writer.h"

namespace plugin {
namespace {

constexpr int kPointsBetweenSteps = 10;
constexpr char kCopyStep[] = "preview copy";

// A single page's preview only ever goes into files; that of a job may be attached to its page.
Keeping keepingOf(Pipeline pipeline) {
  return pipeline == Pipeline::SinglePage ? Keeping::Temporary : Keeping::Lasting;
}

Bitmap reduced(const RasterSlab& strip, Size size, Keeping keeping) {
  const LoggedStep step("-- CreateResized for preview");
  return Bitmap(rsTransformations::CreateResized(&strip, size.width, size.height,
                                                 rsTransformations::rtAverage, false, nullptr,
                                                 keeping == Keeping::Temporary));
}

}  // namespace

bool ProgressSteps::isStep(int percent) {
  // After a step at 20, 30 is not due but 31 is. The last condition starts the next page: after
  // 100, a 5 would otherwise count as going back.
  const bool due = percent - lastStep_ > kPointsBetweenSteps || percent == kPageComplete ||
                   lastStep_ == kPageComplete;
  if (due) lastStep_ = percent;
  // A page on its side is not worth showing before it can be turned.
  return due && (!needRotateImageOnHost_ || percent == kPageComplete);
}

PreviewBuilder::PreviewBuilder(const PageLayout& page, Size size, Pipeline pipeline)
    : page_(page),
      size_(size),
      pipeline_(pipeline),
      preview_(makeBitmap({size.width, 0}, ImageFormat::Rgb24, RasterSlab::PreviewResolution(),
                          keepingOf(pipeline))) {
  if (!preview_) throw BitmapFailure(kCopyStep);
}

bool PreviewBuilder::append(const Lines& lines) {
  const Size size = {size_.width, linesFor(lines.size)};
  // The preview is as long as a bitmap may be, so the block is left out without counting as a
  // failure.
  if (size.height == 0) return true;
  CopyScannedBlockToRS(lines, page_, strip_);
  const Bitmap scaled = strip_ ? reduced(*strip_, size, keepingOf(pipeline_)) : nullptr;
  if (!scaled) return false;

  const LineLock<const RasterSlab> colors(*scaled, scaled->LockRGB(0, size.height), kCopyStep);
  const Lines drawn = {colors.data(), size, bytesPerLine(size.width, ImageFormat::Rgb24)};
  copyLines(drawn, *preview_, grow(size.height, kCopyStep), kCopyStep);
  return true;
}

bool PreviewBuilder::turnAsThePage(bool isLongEdgeBack) {
  if (!page_.needRotateImageOnHost && !isLongEdgeBack) return true;
  const LoggedStep step("-- CreateRotated for preview");
  if (page_.needRotateImageOnHost) {
    // The missing lines must be added while they still belong at the bottom; after a quarter turn
    // they would lie at a side.
    pad("preview rotate");
    if (!turn(preview_, Turn::Quarter)) return false;
  }
  return !isLongEdgeBack || turn(preview_, Turn::Half);
}

bool PreviewBuilder::write(const std::string& path) const {
  const LoggedStep step("-- write_JPEG_file for preview");
  return write_JPEG_file(path, *preview_);
}

void PreviewBuilder::attachTo(RasterSlab& page) {
  // With a quarter turn, turnAsThePage has padded already, and the height is now the former width.
  if (!page_.needRotateImageOnHost) pad(kCopyStep);
  page.SetPreview(preview_.get());
}

// At least one, unless the preview has become as long as any bitmap may be.
uint32_t PreviewBuilder::linesFor(Size block) {
  const double exact = double(uint64_t{block.height} * page_.yFactor() * size_.width) /
                       double(uint64_t{block.width} * page_.xFactor());
  double lines = 0;
  double carried = 0;
  // The fraction of a line that a block leaves is saved for the next ones, so that rounding does
  // not add up: blocks worth 2.5 lines give 2 and 3 in turn. The pipelines differ for blocks of
  // less than a line. Two worth 0.5 each give 1 and 1 for a single page, but 1 and 2 for a job.
  carry_ = std::modf(carry_ + std::modf(exact, &lines), &carried);
  const double count = pipeline_ == Pipeline::SinglePage ? std::max(lines + carried, 1.0)
                                                         : std::max(lines, 1.0) + carried;
  return uint32_t(std::min<double>(count, kLongestSide - preview_->Height()));
}

void PreviewBuilder::pad(const char* step) {
  if (preview_->Height() >= size_.height) return;
  // grow runs before fillWhite reads the height, so exactly the new lines become white.
  fillWhite(*preview_, grow(size_.height - preview_->Height(), step), step);
}

// Answers the first of the new lines.
uint32_t PreviewBuilder::grow(uint32_t lines, const char* step) {
  const uint32_t first = preview_->Height();
  if (!preview_->IncreaseInBottom(lines)) throw BitmapFailure(step);
  return first;
}

}  // namespace plugin
