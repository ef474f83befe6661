/*
 * Creates resized and turned copies of a slab, which the caller then owns. Both functions make the
 * new bitmap first and then run a filter or a reorientation from the locked source into the locked
 * target. Null answers a source without lines, a turn that is no multiple of 90 degrees, or a
 * bitmap that could not be made.
 */
#include "host/rs_transformations.h"

#include <cmath>
#include <exception>
#include <optional>

#include "imaging/orientation.h"
#include "pixels.h"
#include "resize.h"

using imaging::Reorientation;

namespace {

// The second fmod brings negative angles into range: -90 becomes 270, and 450 becomes 90. Infinity
// and NaN equal none of the four angles and give nullopt.
std::optional<Reorientation> turnBy(double degrees) {
  const double angle = std::fmod(std::fmod(degrees, 360) + 360, 360);
  if (angle == 0) return Reorientation::None;
  if (angle == 90) return Reorientation::Turn90;
  if (angle == 180) return Reorientation::Turn180;
  if (angle == 270) return Reorientation::Turn270;
  return std::nullopt;
}

bool hasPixels(const RasterSlab* bitmap) { return bitmap && bitmap->Height() > 0; }

}  // namespace

RasterSlab* rsTransformations::CreateResized(const RasterSlab* source, unsigned width,
                                             unsigned height, resizeType type, bool,
                                             progress_callback*, bool) noexcept try {
  if (!hasPixels(source)) return nullptr;
  // Means of black and white pixels need shades between the two, so averaging alone changes the
  // format.
  const bool becomesGray = type == rtAverage && source->Format() == ImageFormat::BlackWhite1;
  host::Bitmap resized = host::newBitmap(
      width, height, becomesGray ? ImageFormat::Gray8 : source->Format(), source->Resolution());
  if (!resized) return nullptr;
  const auto resize = type == rtAverage ? host::resizeByAverage : host::resizeLinearly;
  // Both views are temporaries that last until the filter returns.
  resize(host::LockedSource(*source), host::LockedTarget(*resized));
  return resized.release();
} catch (const std::exception&) {
  return nullptr;
}

RasterSlab* rsTransformations::CreateRotated(const RasterSlab* source, double degrees,
                                             progress_callback*) noexcept {
  const auto turn = turnBy(degrees);
  if (!hasPixels(source) || !turn) return nullptr;
  const unsigned width = swapsSides(*turn) ? source->Height() : source->Width();
  const unsigned height = swapsSides(*turn) ? source->Width() : source->Height();
  host::Bitmap turned = host::newBitmap(width, height, source->Format(), source->Resolution());
  if (turned) reorient(host::LockedSource(*source), *turn, host::LockedTarget(*turned));
  return turned.release();
}
