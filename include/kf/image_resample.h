// Scales an image that arrives in bands of lines, without ever holding all of it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kf/export.h"

// With F = 2^exponent, a band of H lines of W pixels gives:
//
//   method        width        fsFirst      fsMiddle          fsLast   1-bit source, target
//   rmTwoThirds   2 (W / 3)    2 (H / 3)    2 ((c + H) / 3)   0        whole bytes, padded
//   rmExponent    F W          F (H - 1)    F H               F        packed, packed
//   rmCustom      targetWidth  by ratio     by ratio          0        packed, padded
//   rmExponentH   F W          H            H                 H        padded, packed
//   rmExponentV   W            F (H - 1)    F H               F        whole bytes, whole bytes
//
// c counts the lines, at most two, that the bands before left over. Packed lines follow one another
// bit by bit, padded ones start at the next whole byte, and "whole bytes" demands that source and
// target widths are multiples of 8. The leftmost pixel is the highest bit. Lines of 8 and 24 bits
// have no padding.
enum ResampleMethod : uint32_t { rmTwoThirds, rmExponent, rmCustom, rmExponentH, rmExponentV };

// An image is one fsFirst, any number of fsMiddle of the same width, and an fsLast of 0 lines.
enum FilterStage : uint32_t { fsFirst, fsMiddle, fsLast };

struct KF_EXPORT tagRESAMPLEINFO {
  uint32_t method;       // a ResampleMethod
  uint32_t sourceWidth;  // the four sizes matter to rmCustom only
  uint32_t sourceHeight;
  union {
    uint32_t targetWidth;
    uint32_t exponent;  // of the three methods that are named after it
  };
  uint32_t targetHeight;
};

struct IMAGEtagSIZE {
  uint32_t width;
  uint32_t height;
};

// One object serves one image at a time, on one thread at a time. Nothing throws.
class KF_EXPORT CImageResample {
 public:
  static constexpr uint32_t kFailed = 0xFFFFFFFF;

  CImageResample();
  virtual ~CImageResample();

  // Chooses the method, and may be called again. Answers 1.
  int Create(const tagRESAMPLEINFO* info);

  // Takes a band of 1, 8 or 24 bits per pixel, writes the lines that can be finished with it, and
  // answers their size in bytes. With a null target it only answers and changes nothing, so that
  // the caller can size a buffer first. `size` may be null.
  //
  // A band that is too short to finish a line answers 0 and may leave `size` alone. It is kept for
  // the next call only if it came with a target, so pass one even then: nothing is written to it.
  // A two-thirds band of another width than the first answers 0 too, and is dropped.
  //
  // kFailed, with nothing written or changed, answers a call before Create, an unknown method,
  // depth or stage, a size that 32 bits cannot hold, a ratio to a source size of 0, a band that
  // does not continue the lines that were kept, and a lack of memory.
  [[nodiscard]] uint32_t Apply(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                               const uint8_t* source, FilterStage stage, uint8_t* target,
                               IMAGEtagSIZE* size);

 protected:
  // The arguments of Apply.
  struct Band;

  // These throw when memory is short, before they have changed anything.
  uint32_t ApplyTwoThirds(const Band& band);
  uint32_t ApplyExponent(const Band& band);
  uint32_t ApplyCustom(const Band& band);
  uint32_t ApplyExponentH(const Band& band);
  uint32_t ApplyExponentV(const Band& band);

  // Fills the F - 1 lines of F bytes below `top` with the steps towards `bottom`, or towards black
  // if that is null.
  void CreatePixels8bpp(uint8_t* top, const uint8_t* bottom, uint32_t stride) const;

  // Writes F bytes: a, and the steps towards b.
  void CopyPixels8bpp(uint8_t* target, uint8_t a, uint8_t b) const;

 private:
  // The source lines that the next band continues, each starting at a whole byte.
  struct Carry {
    uint32_t method;
    uint32_t width;
    uint32_t bitsPerPixel;
    std::vector<uint8_t> lines;
  };

  uint32_t Factor() const { return uint32_t{1} << exponent_; }
  bool CarryFits(const Band& band) const;
  uint32_t EnlargeDown(const Band& band, unsigned exponentAcross);
  uint32_t EnlargeAcross(const Band& band) const;

  std::optional<tagRESAMPLEINFO> info_;
  std::optional<Carry> carry_;
  unsigned exponent_ = 0;

  // Of the image that rmCustom is scaling.
  double linesProduced_ = 0;
  double sourceLinesSeen_ = 0;
};
