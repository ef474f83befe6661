/*
 * Works out how large a page becomes, whether it may be made at all, and how large its preview is.
 * layOutPage derives a PageLayout from the requested area and the device's actual resolutions, and
 * sizeRefusal holds it against the limits. pagesThatFit and previewSizeOf divide by the page's
 * sides, so they need a page that was not refused. No state is kept between calls.
 */
#include "plugin/page/page_layout.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "plugin/glue/error_keys.h"

namespace plugin {
namespace {

constexpr uint32_t kShortestSide = 8;
constexpr uint64_t kMostPixels = 400'000'000;
constexpr uint32_t kLargestRatio = 16;

ImageFormat formatOf(QTRXImageMode mode) {
  if (mode == QTRXImageMode::RGB) return ImageFormat::Rgb24;
  return mode == QTRXImageMode::LINEART ? ImageFormat::BlackWhite1 : ImageFormat::Gray8;
}

// A single page is rounded to whole pixels before it is enlarged, those of a job afterwards.
uint32_t InchesToPixels(QTRXInches length, uint32_t dpi, uint32_t exponent, Pipeline pipeline) {
  // With an exponent of 1 a single page's sides are therefore always even, while those of a job
  // can be odd.
  return pipeline == Pipeline::SinglePage ? length.pixels(dpi) << exponent
                                          : length.pixels(dpi << exponent);
}

bool isTooLarge(uint64_t width, uint64_t height) {
  // The product is formed only when both sides are within kLongestSide, so it cannot overflow.
  // 20000 x 20000 is exactly kMostPixels and still passes.
  return width > kLongestSide || height > kLongestSide || width * height > kMostPixels;
}

// The page, and twice what the device sends for it.
uint64_t memoryEstimate(const PageLayout& page) {
  // A black and white page is counted as a byte per pixel too, more than its bitmap takes. A
  // colour page of 1000 x 1000 with both factors 2 gives 3,000,000 + 6,000,000 / 4 = 4,500,000
  // bytes.
  const uint64_t bytesPerPixel = page.format == ImageFormat::Rgb24 ? 3 : 1;
  const uint64_t bytes = bytesPerPixel * page.size.width * page.size.height;
  return bytes + 2 * bytes / (page.xFactor() * page.yFactor());
}

// Both sides times `numerator` / `denominator`.
Size scaled(Size size, uint64_t numerator, uint64_t denominator) {
  const auto side = [&](uint32_t pixels) {
    return uint32_t(std::clamp<uint64_t>(pixels * numerator / denominator, 1, kLongestSide));
  };
  return {side(size.width), side(size.height)};
}

uint32_t longerSide(Size size) { return std::max(size.width, size.height); }

Size derivePreviewSize(const PageLayout& page) {
  const uint32_t resolution = uint32_t(std::max(RasterSlab::PreviewResolution(), 0));
  const uint32_t minimum = uint32_t(std::max(RasterSlab::MinimumPreviewSize(), 0));
  if (minimum > 0 && (longerSide(page.size) <= minimum || resolution >= page.resolution)) {
    return page.size;
  }
  const Size size = scaled(page.size, resolution, page.resolution);
  // A preview that came out too small is enlarged until its longer side is the minimum. With a
  // minimum of 1000, 620 x 877 becomes 706 x 1000.
  return longerSide(size) < minimum ? scaled(size, minimum, longerSide(size)) : size;
}

}  // namespace

PageLayout PageLayout::withScannedWidth(uint32_t scannedWidth) const {
  PageLayout page = *this;
  // Capped instead of wrapped, so that an absurd width stays too large and sizeRefusal catches it.
  page.size.width = uint32_t(std::min<uint64_t>(uint64_t{scannedWidth} * xFactor(), UINT32_MAX));
  return page;
}

PageLayout layOutPage(const QTRXScanParameters& requested, const QTRXActualParameters& actual,
                      uint32_t requestedDpi, Pipeline pipeline) {
  QTRXInches width = requested.areaWidth;
  QTRXInches height = requested.areaHeight;
  DotsPerInch scanned = {actual.xResolution, actual.yResolution};
  if (actual.hostRotation) {
    std::swap(width, height);
    std::swap(scanned.x, scanned.y);
  }
  // Neither actual resolution may be 0 here. 600 asked and 150 scanned give the ratio 4, the
  // exponent 2 and a resolution of 600; 450 asked give the ratio 3, which is not enlarged, and the
  // resolution stays 150.
  const uint32_t xExponent = MapScanEnum(requestedDpi / scanned.x);
  const uint32_t yExponent = MapScanEnum(requestedDpi / scanned.y);
  return {.format = formatOf(requested.imageMode),
          .size = {InchesToPixels(width, scanned.x, xExponent, pipeline),
                   InchesToPixels(height, scanned.y, yExponent, pipeline)},
          .resolution = scanned.x << xExponent,
          .xExponent = xExponent,
          .yExponent = yExponent,
          .needRotateImageOnHost = actual.hostRotation};
}

uint32_t MapScanEnum(uint32_t ratio) {
  return std::has_single_bit(ratio) && ratio <= kLargestRatio ? std::countr_zero(ratio) : 0;
}

const char* sizeRefusal(const PageLayout& page) {
  if (isTooLarge(page.size.width, page.size.height)) return error_key::kKfNoMemory;
  if (std::min(page.size.width, page.size.height) < kShortestSide) return error_key::kImageTooSmall;
  return memoryEstimate(page) >= kMemoryLimit ? error_key::kKfNoMemory : nullptr;
}

uint64_t pagesThatFit(const PageLayout& page) {
  const uint64_t bytes = uint64_t{bytesPerLine(page.size.width, page.format)} * page.size.height;
  // The first page is charged with the whole estimate, the others with their bitmaps alone. A
  // refused page must not get here, as the subtraction could wrap.
  return 1 + (kMemoryLimit - memoryEstimate(page)) / bytes;
}

Size previewSizeOf(const PageLayout& page, Size asked) {
  if (asked.width == 0 || asked.height == 0) return derivePreviewSize(page);

  // A preview is drawn in the page's proportions, whatever height was asked for.
  const uint64_t drawnHeight = uint64_t{asked.width} * page.size.height / page.size.width;
  if (isTooLarge(asked.width, drawnHeight)) return page.size;
  // The height is cut so that the preview keeps to kMostPixels: a width of 40000 leaves 10000
  // lines.
  const uint64_t longest = std::min<uint64_t>(kLongestSide, kMostPixels / asked.width);
  return {asked.width, uint32_t(std::min<uint64_t>(asked.height, longest))};
}

}  // namespace plugin
