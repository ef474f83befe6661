/*
 * Holds the settings of a resampling and hands each band of an image to the function for the
 * chosen method. Create has to supply settings before Apply can succeed. The pixel helpers blend
 * neighbouring 8-bit values for enlargement by a power of two.
 */
#include "kf/image_resample.h"

#include <exception>

#include "imaging/interpolation.h"
#include "imaging/resample_band.h"

CImageResample::CImageResample() = default;
CImageResample::~CImageResample() = default;

int CImageResample::Create(const tagRESAMPLEINFO* info) {
  constexpr unsigned kFactorBits = 32;
  // Null leaves earlier settings in force and still answers 1.
  if (!info) return 1;
  info_ = *info;
  if (info->method == rmExponent || info->method == rmExponentH || info->method == rmExponentV) {
    // Keeps the exponent within 0 to 31, the range in which shifting a 32-bit value is defined: 33
    // becomes 1. The other methods leave exponent_ as it was.
    exponent_ = info->exponent % kFactorBits;
  }
  return 1;
}

uint32_t CImageResample::Apply(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                               const uint8_t* source, FilterStage stage, uint8_t* target,
                               IMAGEtagSIZE* size) try {
  if (!info_) return kFailed;
  const Band band = {width, height, bitsPerPixel, source, stage, target, size};
  switch (info_->method) {
    case rmTwoThirds:
      return ApplyTwoThirds(band);
    case rmExponent:
      return ApplyExponent(band);
    case rmCustom:
      return ApplyCustom(band);
    case rmExponentH:
      return ApplyExponentH(band);
    case rmExponentV:
      return ApplyExponentV(band);
    default:
      return kFailed;
  }
} catch (const std::exception&) {
  // Standard exceptions, such as running out of memory, stop here and reach the caller as an
  // ordinary failure.
  return kFailed;
}

void CImageResample::CreatePixels8bpp(uint8_t* top, const uint8_t* bottom, uint32_t stride) const {
  for (uint32_t step = 1; step < Factor(); ++step) {
    uint8_t* line = top + size_t{step} * stride;
    for (uint32_t x = 0; x < Factor(); ++x) {
      // The two shares are truncated each by itself.
      line[x] = imaging::between(top[x], 0, step, exponent_) +
                imaging::between(0, bottom ? bottom[x] : 0, step, exponent_);
    }
  }
}

void CImageResample::CopyPixels8bpp(uint8_t* target, uint8_t a, uint8_t b) const {
  for (uint32_t step = 0; step < Factor(); ++step) {
    target[step] = imaging::between(a, b, step, exponent_);
  }
}

// What was carried over from an earlier band is of use only for the same method, width and depth.
// The height is not compared, so bands may differ in it.
bool CImageResample::CarryFits(const Band& band) const {
  return carry_ && carry_->method == info_->method && carry_->width == band.width &&
         carry_->bitsPerPixel == band.bitsPerPixel;
}
