// What the methods of CImageResample share.
#pragma once

#include "imaging/image_view.h"
#include "kf/image_resample.h"

struct CImageResample::Band {
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;
  const uint8_t* source;
  FilterStage stage;
  uint8_t* target;
  IMAGEtagSIZE* size;

  bool isBlackWhite() const { return bitsPerPixel == imaging::kBlackWhiteBits; }

  bool isValid() const {
    return imaging::isKnownDepth(bitsPerPixel) && stage <= fsLast &&
           imageBytes(width, height, bitsPerPixel, imaging::LineLayout::Packed) &&
           (source || !target || width == 0 || height == 0 || stage == fsLast);
  }

  // Tells the caller the size of the result, and answers its bytes or kFailed.
  uint32_t report(uint64_t targetWidth, uint64_t lines, imaging::LineLayout layout) const {
    const auto bytes = imageBytes(targetWidth, lines, bitsPerPixel, layout);
    if (bytes && size) *size = {static_cast<uint32_t>(targetWidth), static_cast<uint32_t>(lines)};
    return bytes.value_or(kFailed);
  }
};
