/*
 * Decodes one line of a bi-level image from the arithmetic coder. A line is either a copy of the
 * one above, when typical prediction says so, or decoded pixel by pixel, with ten nearby pixels
 * forming the index of the Estimate that the coder uses and adapts. Coder, estimates and the
 * typical flag carry over to the next line, so lines must come in order, with the coder's input
 * set beforehand.
 */
#include "codec/jbig/line_decoder.h"

#include <algorithm>

namespace codec::jbig {
namespace {

// The pixels around the one to decode. In the lines above, bit 15 is the pixel in its column; in
// its own line, bit 0 is the pixel to its left.
struct Neighbours {
  uint32_t twoAbove = 0;
  uint32_t above = 0;
  uint32_t left = 0;

  void advance(unsigned pixels, unsigned decoded) {
    twoAbove <<= pixels;
    above <<= pixels;
    left = left << pixels | decoded;
  }
};

constexpr unsigned kLeftPixels = 32;

// Context bits 9 to 7 are columns -1 to +1 two lines above, bits 6 to 2 are columns -2 to +2 in
// the line above, and bits 1 and 0 are the two pixels to the left. The adaptive pixel's first
// place is column +2 above: bit 13 there, bit 2 here.
struct ThreeLineTemplate {
  static constexpr unsigned kTypicalContext = 0x0E5;
  static constexpr unsigned kAdaptiveBit = 2;

  static unsigned context(const Neighbours& n) {
    return (n.twoAbove >> 7 & 0x380) | (n.above >> 11 & 0x07C) | (n.left & 0x003);
  }
  // Whether context 0 holds for the next eight pixels, as long as they are white.
  static bool isWhiteAroundByte(const Neighbours& n) {
    // The masks for the lines above are those of context(), widened by seven bits for the pixels
    // that slide in.
    return ((n.twoAbove & 0x1FF80) | (n.above & 0x3FFC0) | (n.left & 0x003)) == 0;
  }
};

struct TwoLineTemplate {
  static constexpr unsigned kTypicalContext = 0x195;
  static constexpr unsigned kAdaptiveBit = 4;

  static unsigned context(const Neighbours& n) { return (n.above >> 9 & 0x3F0) | (n.left & 0x00F); }
  static bool isWhiteAroundByte(const Neighbours& n) {
    return ((n.above & 0x7FFC0) | (n.left & 0x00F)) == 0;
  }
};

// Everything outside the image is white.
uint32_t byteAt(std::span<const uint8_t> line, size_t index) {
  return index < line.size() ? line[index] : 0;
}

unsigned pixelToTheLeft(const Neighbours& n, std::span<const uint8_t> line, size_t x,
                        unsigned offset) {
  // Near pixels must come from n.left, since the byte being decoded is not stored yet. The offset
  // is at least 1 here.
  if (offset <= kLeftPixels) return n.left >> (offset - 1) & 1;
  // For x = 40 and offset = 35 this is pixel 5, which is bit 2 of byte 0.
  return x < offset ? 0 : line[(x - offset) / 8] >> (7 - (x - offset) % 8) & 1;
}

}  // namespace

void LineDecoder::decode(const Lines& lines, uint8_t adaptiveOffset) {
  if (header_.twoLineTemplate) {
    decodeWith<TwoLineTemplate>(lines, adaptiveOffset);
  } else {
    decodeWith<ThreeLineTemplate>(lines, adaptiveOffset);
  }
}

void LineDecoder::reset() {
  // The coder stays as it is, because Stream calls its start() on the first line of a stripe.
  estimates_ = {};
  typical_ = false;
}

template <typename Template>
void LineDecoder::decodeWith(const Lines& lines, uint8_t adaptiveOffset) {
  if (header_.typicalPrediction) {
    // A 1 keeps typical_ as it was and a 0 flips it. The estimate is shared with pixels that have
    // this context.
    const bool isAsBefore = coder_.decode(estimates_[Template::kTypicalContext]);
    if (!isAsBefore) typical_ = !typical_;
  }
  if (typical_) {
    // On the first line `above` is empty, so nothing is copied and the line stays white.
    std::copy(lines.above.begin(), lines.above.end(), lines.current.begin());
  } else if (adaptiveOffset == 0) {
    decodePixels<Template, false>(lines, 0);
  } else {
    decodePixels<Template, true>(lines, adaptiveOffset);
  }
}

template <typename Template, bool kAdaptiveMoved>
void LineDecoder::decodePixels(Lines lines, unsigned adaptiveOffset) {
  ArithmeticDecoder coder = coder_;  // a local, so that stores of pixels cannot touch it
  const size_t width = header_.width;
  Neighbours n = {.twoAbove = byteAt(lines.twoAbove, 0) << 8, .above = byteAt(lines.above, 0) << 8};

  for (size_t byte = 0; byte < lines.current.size(); ++byte) {
    n.twoAbove |= byteAt(lines.twoAbove, byte + 1);
    n.above |= byteAt(lines.above, byte + 1);
    const auto count = unsigned(std::min<size_t>(8, width - 8 * byte));

    // Most of a page is white among white.
    const bool adaptiveIsWhite = !kAdaptiveMoved || (adaptiveOffset <= kLeftPixels && n.left == 0);
    // skipZeros() must come last, because it takes the decisions from the coder when it succeeds.
    if (Template::isWhiteAroundByte(n) && adaptiveIsWhite &&
        coder.skipZeros(estimates_[0], count)) {
      // The byte needs no store, as the line is white on entry.
      n.advance(8, 0);
      continue;
    }

    for (unsigned i = 0; i < count; ++i) {
      unsigned context = Template::context(n);
      if constexpr (kAdaptiveMoved) {
        const unsigned pixel = pixelToTheLeft(n, lines.current, 8 * byte + i, adaptiveOffset);
        context = (context & ~(1u << Template::kAdaptiveBit)) | pixel << Template::kAdaptiveBit;
      }
      n.advance(1, coder.decode(estimates_[context]));
    }
    // At width 20 the last byte has count = 4, so its pixels move to the top four bits and the
    // padding stays white for the lines below.
    lines.current[byte] = uint8_t(n.left << (8 - count));
  }
  // Without this the next line would start from the old coder state.
  coder_ = coder;
}

}  // namespace codec::jbig
