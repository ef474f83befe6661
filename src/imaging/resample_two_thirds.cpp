// Reduction to two thirds: each block of 3 by 3 pixels becomes 2 by 2.

#include <array>

#include "imaging/bit_line.h"
#include "imaging/resample_band.h"

namespace imaging {
namespace {

constexpr uint32_t kBlockSide = 3;

// Whether the shares of the outer and the middle sample are truncated apart or together.
enum class Form { Separate, Joint };

struct Forms {
  Form across = Form::Joint;
  Form down = Form::Joint;
};

// Borrows its lines from the band, the carry and the target. `triples` counts the blocks that lie
// side by side.
struct Block {
  std::array<const uint8_t*, kBlockSide> source;
  std::array<uint8_t*, 2> target;
  size_t triples;
};

// For 100 and 101 the joint form gives 301 / 3 = 100, the separate one 66 + 33 = 99. The two never
// differ by more than 1.
uint8_t mix(uint8_t outer, uint8_t middle, Form form) {
  return static_cast<uint8_t>(form == Form::Joint ? (2 * outer + middle) / 3
                                                  : 2 * outer / 3 + middle / 3);
}

template <size_t kChannels>
void reduceSamples(const Block block, Forms forms) {
  for (size_t x = 0; x < 2 * block.triples; ++x) {
    // Target pixel 3 belongs to the second block, of pixels 3 to 5, and mixes the outer pixel 5
    // with the middle pixel 4.
    const size_t middle = (x / 2 * kBlockSide + 1) * kChannels;
    const size_t outer = x % 2 == 0 ? middle - kChannels : middle + kChannels;
    for (size_t c = 0; c < kChannels; ++c) {
      const auto across = [&](int y) {
        return mix(block.source[y][outer + c], block.source[y][middle + c], forms.across);
      };
      // Shared by both target lines. Apart from truncation, a corner counts 4/9, its two
      // neighbours 2/9 each and the centre 1/9.
      const uint8_t centre = across(1);
      block.target[0][x * kChannels + c] = mix(across(0), centre, forms.down);
      block.target[1][x * kChannels + c] = mix(across(2), centre, forms.down);
    }
  }
}

// The corners of a block remain.
void ApplyTwoThirdsBW(const Block& block) {
  for (size_t x = 0; x < 2 * block.triples; ++x) {
    const uint64_t outer = uint64_t{x / 2} * kBlockSide + x % 2 * 2;
    setBit(block.target[0], x, bitAt(block.source[0], outer));
    setBit(block.target[1], x, bitAt(block.source[2], outer));
  }
}

// Hosts may compare results exactly, so the forms stay as uneven as they are.
void ApplyTwoThirds256(const Block& block, FilterStage stage, bool firstOfBand) {
  // `firstOfBand` matters only after the first stage, where a band's top row of blocks differs
  // from the rows below it.
  const Forms forms = stage == fsFirst ? Forms{Form::Separate, Form::Separate}
                      : firstOfBand    ? Forms{Form::Joint, Form::Joint}
                                       : Forms{Form::Separate, Form::Joint};
  reduceSamples<1>(block, forms);
}

void ApplyTwoThirdsRGB(const Block& block) { reduceSamples<kRgbBytes>(block, {}); }

// Reduces the whole blocks of the carried lines and the band's, and answers the lines left over.
std::vector<uint8_t> reduce(const SourceImage& carried, const SourceImage& band, FilterStage stage,
                            const TargetImage& target) {
  // Numbers the carried lines and the band's as one run, so a block may straddle the two.
  const auto line = [&](uint64_t y) {
    return y < carried.height ? carried.line(y) : band.line(y - carried.height);
  };
  const uint64_t blocks = target.height / 2;
  std::vector<uint8_t> rest;
  // Copies the 0 to 2 lines that fill no block, since the band's memory belongs to the caller and
  // the old carry is about to be replaced.
  for (uint64_t y = kBlockSide * blocks; y < uint64_t{carried.height} + band.height; ++y) {
    rest.insert(rest.end(), line(y), line(y) + band.stride);
  }
  for (uint64_t i = 0; i < blocks; ++i) {
    const uint64_t y = kBlockSide * i;
    const Block block = {{line(y), line(y + 1), line(y + 2)},
                         {target.line(2 * i), target.line(2 * i + 1)},
                         target.width / 2};
    if (band.bitsPerPixel == kBlackWhiteBits) ApplyTwoThirdsBW(block);
    if (band.bitsPerPixel == kGrayBits) ApplyTwoThirds256(block, stage, i == 0);
    if (band.bitsPerPixel == kRgbBits) ApplyTwoThirdsRGB(block);
  }
  return rest;
}

}  // namespace
}  // namespace imaging

using namespace imaging;

uint32_t CImageResample::ApplyTwoThirds(const Band& band) {
  // Columns beyond the last whole block are dropped: 10 pixels become 6.
  const uint32_t width = band.width / kBlockSide * 2;
  if (!band.isValid()) return kFailed;
  // Both widths must fill whole bytes: 24 pixels become 16 and pass, while 16 would become 10 and
  // fail.
  if (band.isBlackWhite() && (band.width % 8 != 0 || width % 8 != 0)) return kFailed;
  // Lines still carried at the end never reach the target. A call without a target leaves the
  // carry alone.
  if (band.stage == fsLast || band.width == 0) {
    if (band.stage != fsMiddle && band.target) carry_.reset();
    return band.report(width, 0, LineLayout::Padded);
  }

  SourceImage carried = {nullptr, band.width, 0, band.bitsPerPixel};
  if (band.stage == fsMiddle) {
    // Another width gives 0 bytes rather than kFailed, so it is tested before CarryFits().
    if (carry_ && carry_->width != band.width) return 0;
    if (!CarryFits(band)) return kFailed;
    carried.top = carry_->lines.data();
    // The carry stores no height. The stride is not 0 here, because a width of 0 has returned
    // above.
    carried.height = carry_->lines.size() / carried.stride;
  }
  // 2 carried lines and 5 new ones give 4 lines and leave 1 over.
  const uint32_t lines = (uint64_t{carried.height} + band.height) / kBlockSide * 2;
  const bool tooShort = band.stage == fsFirst ? band.height == 0 : lines == 0;
  const uint32_t bytes = tooShort ? 0 : band.report(width, lines, LineLayout::Padded);
  // With 0 bytes and a target the call goes on, so that a short band's lines still reach the
  // carry.
  if (bytes == kFailed || !band.target) return bytes;

  auto rest = reduce(carried, {band.source, band.width, band.height, band.bitsPerPixel}, band.stage,
                     {band.target, width, lines, band.bitsPerPixel});
  // Only now may the carry be replaced, since `carried` points into it.
  carry_ = {rmTwoThirds, band.width, band.bitsPerPixel, std::move(rest)};
  return bytes;
}
