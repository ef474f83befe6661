// Enlargement by a power of two.

#include <new>
#include <utility>

#include "imaging/bit_line.h"
#include "imaging/debug_logger.h"
#include "imaging/interpolation.h"
#include "imaging/resample_band.h"

namespace imaging {
namespace {

using Line = std::vector<uint8_t>;

// Takes source lines one by one. Each but the first completes the 2^down target lines that lead
// from the line before up to it. Target lines are packed.
class Enlarger {
 public:
  // Grey lines are held at source width because they are widened only after blending; the others
  // are held at target width. The target stays the caller's and must have room for 2^down lines
  // per call of advanceTo().
  Enlarger(uint32_t width, uint32_t bitsPerPixel, unsigned across, unsigned down, uint8_t* target)
      : width_(width),
        bitsPerPixel_(bitsPerPixel),
        across_(across),
        down_(down),
        target_(target),
        targetLineBits_((uint64_t{width} << across) * bitsPerPixel),
        top_(bitsPerPixel == kGrayBits ? width : bytesForBits(targetLineBits_)),
        bottom_(top_.size()),
        blended_(bitsPerPixel == kGrayBits ? width : 0) {}

  // Must come before the first advanceTo(), which would otherwise start from a line of zeros.
  void start(const uint8_t* line) { prepare(line, top_); }

  // Step 0 is the line before, unblended; the new line itself first appears with the next call.
  // Swapping makes it the next top without a copy, and the old top becomes the buffer to
  // overwrite.
  void advanceTo(const uint8_t* line) {
    prepare(line, bottom_);
    for (uint32_t step = 0; step < uint32_t{1} << down_; ++step) write(step);
    top_.swap(bottom_);
  }

 private:
  // Grey is interpolated down the page first and colour across it, which truncates differently.
  void prepare(const uint8_t* line, Line& prepared) const {
    if (bitsPerPixel_ == kBlackWhiteBits) return widenBits(line, width_, across_, prepared.data());
    widenLine(line, width_, bitsPerPixel_ / 8, bitsPerPixel_ == kRgbBits ? across_ : 0,
              prepared.data());
  }

  // Black and white repeats the upper line in every step instead of blending. Its packed lines may
  // begin within a byte, hence the copy by bits; in the other depths writtenBits_ is a multiple of
  // 8.
  void write(uint32_t step) {
    if (bitsPerPixel_ == kBlackWhiteBits) {
      copyBits(top_.data(), 0, target_, writtenBits_, targetLineBits_);
    } else if (bitsPerPixel_ == kRgbBits) {
      blendLines(top_.data(), bottom_.data(), top_.size(), step, down_, target_ + writtenBits_ / 8);
    } else {
      blendLines(top_.data(), bottom_.data(), top_.size(), step, down_, blended_.data());
      widenLine(blended_.data(), width_, 1, across_, target_ + writtenBits_ / 8);
    }
    writtenBits_ += targetLineBits_;
  }

  const uint32_t width_;
  const uint32_t bitsPerPixel_;
  const unsigned across_;
  const unsigned down_;
  uint8_t* const target_;
  const uint64_t targetLineBits_;
  uint64_t writtenBits_ = 0;
  // Has to be declared after targetLineBits_ and before bottom_, since members are initialised in
  // this order and their sizes build on each other.
  Line top_;
  Line bottom_;
  Line blended_;
};

// Runs an enlargement between the lines that tell the debug log of it.
template <typename Band, typename Operation>
uint32_t logged(const char* name, Band band, Operation operation) {
  // Indexed by the stage, so the order must match FilterStage.
  constexpr const char* kStageNames[] = {"fsFirst", "fsMiddle", "fsLast"};
  AbstractLogger& log = ImageProcessingLogger();
  log.Print("-------------------- _CImageResample::%s -----------------", name);
  log.Print(" sourceWidth:%d\n", band.width);
  log.Print(" sourceHeight:%d\n", band.height);
  log.Print(" sourceBitsPixel:%d\n", band.bitsPerPixel);
  log.Print(" stage:%s\n", band.stage <= fsLast ? kStageNames[band.stage] : "BadCast");
  // Comes after the log lines, so that a rejected call shows up there too. The operations rely on
  // it and do not check the band again.
  if (!band.isValid()) return CImageResample::kFailed;

  IMAGEtagSIZE size = {};
  // The operation reports into a local size, so that the log has one even if the caller passed
  // none. The caller's is written only if there are result lines.
  IMAGEtagSIZE* const callersSize = std::exchange(band.size, &size);
  const uint32_t bytes = operation(band);
  if (bytes == CImageResample::kFailed || size.height == 0) return bytes;
  if (callersSize) *callersSize = size;
  try {
    log.Print(" Result: %d * %d (%d bytes)\n", size.width, size.height, bytes);
  } catch (const std::bad_alloc&) {
    // The band is done, and a lost line of the log must not say otherwise.
  }
  return bytes;
}

}  // namespace
}  // namespace imaging

using namespace imaging;

uint32_t CImageResample::ApplyExponent(const Band& band) {
  return logged("ApplyExponent", band,
                [this](const Band& valid) { return EnlargeDown(valid, exponent_); });
}

uint32_t CImageResample::ApplyExponentV(const Band& band) {
  return logged("ApplyExponentV", band, [this](const Band& valid) {
    return valid.isBlackWhite() && valid.width % 8 != 0 ? kFailed : EnlargeDown(valid, 0);
  });
}

uint32_t CImageResample::ApplyExponentH(const Band& band) {
  return logged("ApplyExponentH", band, [this](const Band& valid) { return EnlargeAcross(valid); });
}

// Between calls only the latest source line is kept, because the lines leading on from it need the
// next band. With exponent 1, bands of 3 and 2 lines and the last call fill 2, 2 and 1 gaps, which
// makes 10 lines out of 5.
uint32_t CImageResample::EnlargeDown(const Band& band, unsigned exponentAcross) {
  const bool first = band.stage == fsFirst;
  const bool last = band.stage == fsLast;
  if (band.width == 0 || (last ? band.height != 0 && !band.isBlackWhite() : band.height == 0)) {
    if (first && band.target) carry_.reset();
    return 0;
  }
  // Must stand before carry_ is read below.
  if (!first && !CarryFits(band)) return kFailed;
  const uint64_t gaps = last ? 1 : band.height - (first ? 1 : 0);
  const uint32_t bytes =
      band.report(uint64_t{band.width} << exponentAcross, gaps << exponent_, LineLayout::Packed);
  if (bytes == kFailed || !band.target) return bytes;

  // A copy, so carry_ stays intact until the band is done.
  Line line = first ? Line(lineBytes(band.width, band.bitsPerPixel)) : carry_->lines;
  const auto takeLine = [&band, &line](uint32_t y) {
    const uint64_t lineBits = uint64_t{band.width} * band.bitsPerPixel;
    copyBits(band.source, y * lineBits, line.data(), 0, lineBits);
  };
  if (first) takeLine(0);
  // A first band of a single line has no gap yet and only fills the carry.
  if (gaps > 0) {
    Enlarger enlarger(band.width, band.bitsPerPixel, exponentAcross, exponent_, band.target);
    enlarger.start(line.data());
    for (uint32_t gap = 0; gap < gaps; ++gap) {
      // The image's last line leads to itself.
      if (!last) takeLine(first ? gap + 1 : gap);
      enlarger.advanceTo(line.data());
    }
  }
  carry_.reset();
  if (!last) carry_ = {info_->method, band.width, band.bitsPerPixel, std::move(line)};
  return bytes;
}

// Every line is widened by itself, so the stage plays no part and no state is kept.
uint32_t CImageResample::EnlargeAcross(const Band& band) const {
  if (band.width == 0 || band.height == 0) return 0;
  const uint64_t width = uint64_t{band.width} << exponent_;
  const uint32_t bytes = band.report(width, band.height, LineLayout::Packed);
  if (bytes == kFailed || !band.target) return bytes;
  // isValid() accepts a missing source in the last stage, but here that stage is enlarged like the
  // others.
  if (!band.source) return kFailed;

  // The default stride starts each source line at a whole byte, unlike in EnlargeDown(), while
  // target lines are packed.
  const SourceImage source = {band.source, band.width, band.height, band.bitsPerPixel};
  Line widened(band.isBlackWhite() ? bytesForBits(width) : 0);
  for (uint32_t y = 0; y < band.height; ++y) {
    if (band.isBlackWhite()) {
      widenBits(source.line(y), band.width, exponent_, widened.data());
      copyBits(widened.data(), 0, band.target, y * width, width);
    } else {
      const unsigned channels = band.bitsPerPixel / 8;
      widenLine(source.line(y), band.width, channels, exponent_,
                band.target + y * width * channels);
    }
  }
  return bytes;
}
