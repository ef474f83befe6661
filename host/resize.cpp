/*
 * Scales an image in memory, either by averaging the source pixels that a target pixel covers or
 * by blending between neighbours. resizeByAverage adds up source lines in 16-bit sums, one line of
 * sums per target line, and writeMeans then reduces these across the columns. resizeLinearly has
 * StretchedLines widen the source lines and blends two of them by the step that Position gives.
 * Span and Position work in whole numbers, with 64-bit products so that large sizes do not
 * overflow.
 */
#include "resize.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "imaging/bit_line.h"
#include "imaging/interpolation.h"
#include "pixels.h"

namespace host {
namespace {

using imaging::SourceImage;
using imaging::TargetImage;
using Line = std::vector<uint8_t>;

// The source columns or lines that one of the target covers: one at least.
struct Span {
  // From 10 columns to 4, index 1 starts at 10 / 4 = 2 and ends before 20 / 4 = 5, so it covers 3.
  // From 2 to 3, index 0 would end at 2 / 3 = 0, and the minimum of 1 keeps the later division by
  // the count defined.
  Span(uint32_t index, uint32_t sourceCount, uint32_t targetCount)
      : first(uint64_t{index} * sourceCount / targetCount),
        count(std::max<uint32_t>((index + uint64_t{1}) * sourceCount / targetCount - first, 1)) {}

  uint32_t first;
  uint32_t count;
};

// So many lines can be added up in 16 bits, which is twice as fast as in 32. Of a taller span only
// every few lines are looked at.
constexpr uint32_t kMostSummedLines = 0xFFFF / 0xFF;

// At most kMostSummedLines lines may be added before the sums are cleared: 257 * 255 = 65535 just
// fits an element.
void addLine(const uint8_t* __restrict line, std::vector<uint16_t>& sums) {
  uint16_t* __restrict sum = sums.data();
  for (size_t i = 0, size = sums.size(); i < size; ++i) sum[i] += line[i];
}

// Adding half the count rounds to the nearest value: 2 lines of 3 columns with a total of 100 give
// (100 + 3) / 6 = 17.
template <size_t kChannels>
void writeMeans(const uint16_t* sums, uint32_t lines, const std::vector<Span>& columns,
                uint8_t* target) {
  for (const Span column : columns) {
    uint64_t totals[kChannels] = {};
    for (size_t x = column.first; x < column.first + column.count; ++x) {
      for (size_t c = 0; c < kChannels; ++c) totals[c] += sums[x * kChannels + c];
    }
    const uint64_t count = uint64_t{lines} * column.count;
    for (const uint64_t total : totals) {
      *target++ = static_cast<uint8_t>((total + count / 2) / count);
    }
  }
}

// Where a target column or line lies between two of the source's, in steps of 1 / 2^kExponent.
struct Position {
  static constexpr unsigned kExponent = 8;

  // From 2 columns to 3, index 1 lies at 2 / 3: before is 0, after is 1 and the step is 512 / 3 =
  // 170 of 256. For index 2, after is held at the last column, 1, so nothing is read past the end.
  Position(uint32_t index, uint32_t sourceCount, uint32_t targetCount) {
    const uint64_t scaled = uint64_t{index} * sourceCount;
    before = scaled / targetCount;
    after = std::min(before + 1, sourceCount - 1);
    step = (scaled % targetCount << kExponent) / targetCount;
  }

  uint32_t before;
  uint32_t after;
  uint32_t step;
};

// Brings a line of the source to the target's width.
void stretchLine(const SourceImage& source, uint32_t y, uint32_t width, uint8_t* target) {
  const uint8_t* line = source.line(y);
  const bool blackWhite = source.bitsPerPixel == imaging::kBlackWhiteBits;
  // This is 0 for black and white, so the blending loop below then does nothing.
  const size_t channels = source.bitsPerPixel / 8;
  // A power of two, such as 100 to 400 with exponent 2, has its own routines; 100 to 300 takes the
  // general loop.
  if (width % source.width == 0 && std::has_single_bit(width / source.width)) {
    const unsigned exponent = std::countr_zero(width / source.width);
    return blackWhite ? imaging::widenBits(line, source.width, exponent, target)
                      : imaging::widenLine(line, source.width, channels, exponent, target);
  }
  for (uint32_t x = 0; x < width; ++x) {
    const Position column(x, source.width, width);
    // A single bit cannot be blended, so it is taken from the column at or to the left of the
    // position.
    if (blackWhite) imaging::setBit(target, x, imaging::bitAt(line, column.before));
    for (size_t c = 0; c < channels; ++c) {
      *target++ =
          imaging::between(line[column.before * channels + c], line[column.after * channels + c],
                           column.step, Position::kExponent);
    }
  }
}

// Stretches each line once, for as long as they are asked for in order.
class StretchedLines {
 public:
  StretchedLines(const SourceImage& source, uint32_t width) : source_(source), width_(width) {
    for (Slot& slot : slots_) slot.pixels.resize(imaging::lineBytes(width, source.bitsPerPixel));
  }

  // Stays valid while a neighbour is fetched.
  const Line& operator[](uint32_t y) {
    Slot& slot = slots_[y % 2];
    if (slot.y != y) stretchLine(source_, y, width_, slot.pixels.data());
    slot.y = y;
    return slot.pixels;
  }

 private:
  struct Slot {
    std::optional<uint32_t> y;
    Line pixels;
  };

  const SourceImage source_;
  const uint32_t width_;
  Slot slots_[2];
};

}  // namespace

void resizeByAverage(const SourceImage& source, const TargetImage& target) {
  const bool blackWhite = source.bitsPerPixel == imaging::kBlackWhiteBits;
  Line expanded(blackWhite ? source.width : 0);
  std::vector<uint16_t> sums(imaging::lineBytes(source.width, target.bitsPerPixel));
  std::vector<Span> columns;
  columns.reserve(target.width);
  for (uint32_t x = 0; x < target.width; ++x) columns.emplace_back(x, source.width, target.width);

  for (uint32_t y = 0; y < target.height; ++y) {
    const Span rows(y, source.height, target.height);
    const uint32_t lines = std::min(rows.count, kMostSummedLines);
    std::fill(sums.begin(), sums.end(), 0);
    for (uint32_t i = 0; i < lines; ++i) {
      // Picks lines evenly from a tall span: with 1000 rows and 257 lines, i = 1 gives 1000 / 257
      // = 3. With 257 rows or fewer it gives i itself.
      const uint8_t* line = source.line(rows.first + Span(i, rows.count, lines).first);
      if (blackWhite) expandBits(line, source.width, expanded.data());
      addLine(blackWhite ? expanded.data() : line, sums);
    }
    const auto write =
        target.bitsPerPixel == imaging::kRgbBits ? writeMeans<imaging::kRgbBytes> : writeMeans<1>;
    write(sums.data(), lines, columns, target.line(y));
  }
}

void resizeLinearly(const SourceImage& source, const TargetImage& target) {
  StretchedLines lines(source, target.width);
  for (uint32_t y = 0; y < target.height; ++y) {
    const Position row(y, source.height, target.height);
    const Line& top = lines[row.before];
    if (source.bitsPerPixel == imaging::kBlackWhiteBits) {
      imaging::copyBits(top.data(), 0, target.line(y), 0, target.width);
    } else {
      // The line after is the same as the one before or its neighbour, so fetching it leaves top
      // intact.
      imaging::blendLines(top.data(), lines[row.after].data(), top.size(), row.step,
                          Position::kExponent, target.line(y));
    }
  }
}

}  // namespace host
