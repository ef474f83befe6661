/*
 * Turns and mirrors images through one shared function, to which each public method only names the
 * change. The answer is the byte size of the result, or kFailed. A caller can pass a null target
 * to learn that size, and then call again with a buffer that holds it.
 */
#include "kf/image_transform.h"

#include "imaging/orientation.h"

using imaging::Reorientation;

namespace {

uint32_t transform(const imaging::SourceImage& source, Reorientation change, uint8_t* target) {
  if (!imaging::isKnownDepth(source.bitsPerPixel)) return CImageTransform::kFailed;
  // Where the change swaps the sides, a source of 200 by 100 gives a result of 100 by 200.
  const uint32_t width = swapsSides(change) ? source.height : source.width;
  const uint32_t height = swapsSides(change) ? source.width : source.height;
  // Measured on the result and not on the source: lines are padded, so swapping the sides can
  // change the total.
  const auto size = imageBytes(width, height, source.bitsPerPixel, imaging::LineLayout::Padded);
  if (!size) return CImageTransform::kFailed;
  // Comes before the test of the source, so asking for the size needs no pixels. An empty result
  // also ends here, with size 0.
  if (!target || *size == 0) return *size;
  if (!source.top) return CImageTransform::kFailed;
  // The length of the target is not known here, so the caller must provide at least *size bytes.
  reorient(source, change, {target, width, height, source.bitsPerPixel});
  return *size;
}

}  // namespace

CImageTransform::CImageTransform() = default;
CImageTransform::CImageTransform(const CImageTransform&) = default;
CImageTransform& CImageTransform::operator=(const CImageTransform&) = default;
CImageTransform::~CImageTransform() = default;

uint32_t CImageTransform::Rotate90(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                   const uint8_t* source, uint8_t* target) {
  return transform({source, width, height, bitsPerPixel}, Reorientation::Turn90, target);
}

uint32_t CImageTransform::Rotate180(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                    const uint8_t* source, uint8_t* target) {
  return transform({source, width, height, bitsPerPixel}, Reorientation::Turn180, target);
}

uint32_t CImageTransform::Rotate270(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                    const uint8_t* source, uint8_t* target) {
  return transform({source, width, height, bitsPerPixel}, Reorientation::Turn270, target);
}

// The name refers to the axis: the image is mirrored about a vertical line, so left and right
// change places.
uint32_t CImageTransform::VerticalFlip(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                       const uint8_t* source, uint8_t* target) {
  return transform({source, width, height, bitsPerPixel}, Reorientation::LeftToRight, target);
}

// Mirrored about a horizontal line, so top and bottom change places.
uint32_t CImageTransform::HorizontalFlip(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                         const uint8_t* source, uint8_t* target) {
  return transform({source, width, height, bitsPerPixel}, Reorientation::TopToBottom, target);
}
