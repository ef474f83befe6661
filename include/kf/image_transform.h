// Turns and mirrors images that lie in plain memory.
#pragma once

#include <cstdint>

#include "kf/export.h"

// An image has 1, 8 or 24 bits per pixel. Its rows run from the top down, and each starts at the
// next whole byte. In 1-bit rows the leftmost pixel is the highest bit, and the unused bits at the
// end of a target row keep their value. Source and target must not overlap.
//
// Every function answers the size of the target in bytes; with a null target it does nothing else.
// It answers kFailed and writes nothing for another depth, for a size that 32 bits cannot hold, and
// for a target without a source.
class KF_EXPORT CImageTransform {
 public:
  static constexpr uint32_t kFailed = 0xFFFFFFFF;

  CImageTransform();
  CImageTransform(const CImageTransform&);
  CImageTransform& operator=(const CImageTransform&);
  virtual ~CImageTransform();

  // Counter-clockwise. After a quarter turn the target has `width` rows of `height` pixels.
  [[nodiscard]] static uint32_t Rotate90(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                         const uint8_t* source, uint8_t* target);
  [[nodiscard]] static uint32_t Rotate180(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                          const uint8_t* source, uint8_t* target);
  [[nodiscard]] static uint32_t Rotate270(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                          const uint8_t* source, uint8_t* target);

  // About the vertical axis: left becomes right.
  [[nodiscard]] static uint32_t VerticalFlip(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                             const uint8_t* source, uint8_t* target);

  // About the horizontal axis: top becomes bottom.
  [[nodiscard]] static uint32_t HorizontalFlip(uint32_t width, uint32_t height,
                                               uint32_t bitsPerPixel, const uint8_t* source,
                                               uint8_t* target);
};
