// Scaling by any ratios. Each band is scaled by itself: no line is blended with the next band's.

#include <algorithm>
#include <cmath>

#include "imaging/bit_line.h"
#include "imaging/resample_band.h"

namespace imaging {
namespace {

// Where a target column or line lies between two of the source's.
struct Position {
  // Index 2 at ratio 1.5 lies at 1.33, so samples 1 and 2 get the weights 0.67 and 0.33. `count`
  // must be at least 1.
  Position(uint32_t index, double ratio, uint32_t count) {
    // The band may be narrower than the image that the ratio was made for.
    const double exact = index / ratio < count ? index / ratio : count - 1;
    before = static_cast<uint32_t>(exact);
    // The last sample has no successor and is mixed with itself.
    after = std::min(before + 1, count - 1);
    beforeWeight = (1 - exact) + before;
    afterWeight = exact - before;
  }

  uint8_t mix(uint8_t a, uint8_t b) const {
    return static_cast<uint8_t>(static_cast<int>(a * beforeWeight + b * afterWeight));
  }

  // A tie goes to the earlier sample.
  uint32_t nearest() const { return beforeWeight >= 0.5 ? before : after; }

  uint32_t before;
  uint32_t after;
  double beforeWeight;
  double afterWeight;
};

// The ratios are target size by source size, so Position divides by them.
struct Scaling {
  SourceImage source;
  TargetImage target;
  double across;
  double down;
};

// Mixes across in both lines first, then down, and truncates each time. At half weights, 10 and 13
// above 11 and 14 give 11 and 12, then 11, though the exact mean is 12.
template <size_t kChannels>
void scaleSamples(const Scaling scaling) {
  for (uint32_t y = 0; y < scaling.target.height; ++y) {
    const Position row(y, scaling.down, scaling.source.height);
    const uint8_t* top = scaling.source.line(row.before);
    const uint8_t* bottom = scaling.source.line(row.after);
    uint8_t* target = scaling.target.line(y);
    for (uint32_t x = 0; x < scaling.target.width; ++x) {
      const Position column(x, scaling.across, scaling.source.width);
      for (size_t c = 0; c < kChannels; ++c) {
        const size_t left = column.before * kChannels + c;
        const size_t right = column.after * kChannels + c;
        *target++ =
            row.mix(column.mix(top[left], top[right]), column.mix(bottom[left], bottom[right]));
      }
    }
  }
}

void ApplyCustom256(const Scaling& scaling) { scaleSamples<1>(scaling); }

void ApplyCustomRGB(const Scaling& scaling) { scaleSamples<kRgbBytes>(scaling); }

// The source's lines are packed, whatever its stride says.
void ApplyCustomBW(const Scaling& scaling) {
  const SourceImage& source = scaling.source;
  for (uint32_t y = 0; y < scaling.target.height; ++y) {
    const uint64_t start =
        uint64_t{source.width} * Position(y, scaling.down, source.height).nearest();
    for (uint32_t x = 0; x < scaling.target.width; ++x) {
      const uint32_t column = Position(x, scaling.across, source.width).nearest();
      setBit(scaling.target.line(y), x, bitAt(source.top, start + column));
    }
  }
}

}  // namespace
}  // namespace imaging

using namespace imaging;

uint32_t CImageResample::ApplyCustom(const Band& band) {
  if (!band.isValid() || info_->sourceWidth == 0 || info_->sourceHeight == 0) return kFailed;
  const uint32_t width = info_->targetWidth;
  // All lines were delivered with the bands before, so the last stage only reports a height of 0.
  if (band.stage == fsLast) return band.report(width, 0, LineLayout::Padded);

  const bool first = band.stage == fsFirst;
  if (band.width == 0 || band.height == 0) {
    if (first && band.target) sourceLinesSeen_ = linesProduced_ = 0;
    return 0;
  }
  const double across = static_cast<double>(width) / info_->sourceWidth;
  const double down = static_cast<double>(info_->targetHeight) / info_->sourceHeight;
  const double seen = (first ? 0 : sourceLinesSeen_) + band.height;
  const double produced = first ? 0 : linesProduced_;
  // Works from running totals, so that fractions are not lost from band to band. At a ratio of
  // 0.5, two bands of 3 lines give floor(1.5) = 1 and floor(3 - 1) = 2 lines.
  const double lines = std::max(std::floor(seen * down - produced), 0.0);
  // Must precede the casts to uint32_t, which are undefined for a double out of range.
  if (lines > kFailed) return kFailed;
  const uint32_t bytes = band.report(width, static_cast<uint32_t>(lines), LineLayout::Padded);
  // A call without a target only asks for the size and must leave the counts alone.
  if (bytes == kFailed || !band.target) return bytes;

  // Also done for a band too short to give a line, so that its lines count towards the next band's
  // share.
  sourceLinesSeen_ = seen;
  linesProduced_ = produced + lines;
  if (bytes == 0) return 0;
  // Later bands spread their lines over their own height, whatever the overall ratio: 2 lines from
  // 3 are taken at 0 and 1.5.
  const Scaling scaling = {{band.source, band.width, band.height, band.bitsPerPixel},
                           {band.target, width, static_cast<uint32_t>(lines), band.bitsPerPixel},
                           across,
                           first ? down : lines / band.height};
  if (band.bitsPerPixel == kBlackWhiteBits) ApplyCustomBW(scaling);
  if (band.bitsPerPixel == kGrayBits) ApplyCustom256(scaling);
  if (band.bitsPerPixel == kRgbBits) ApplyCustomRGB(scaling);
  return bytes;
}
