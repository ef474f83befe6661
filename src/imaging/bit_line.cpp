/*
 * Copies runs of 1-bit pixels between any two bit positions, and widens lines of them by a power
 * of two. Both work in whole bytes where the alignment or the factor allows it, and in smaller
 * pieces elsewhere.
 */
#include "imaging/bit_line.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/image_view.h"

namespace imaging {
namespace {

// For factors below 8, where a target byte is made of several source pixels.
template <unsigned kFactor>
void spreadBits(const uint8_t* source, size_t targetBytes, uint8_t* target) {
  constexpr unsigned kPixels = 8 / kFactor;
  // Maps a group of source pixels to the target byte they fill. For factor 2, target bit b repeats
  // index bit b / 2, so 1010 becomes 11001100.
  static constexpr auto kSpread = [] {
    std::array<uint8_t, 1 << kPixels> table = {};
    for (unsigned pixels = 0; pixels < table.size(); ++pixels) {
      for (unsigned bit = 0; bit < 8; ++bit) table[pixels] |= (pixels >> bit / kFactor & 1) << bit;
    }
    return table;
  }();
  for (size_t i = 0; i < targetBytes; ++i) {
    // Takes the groups from the high end of the source byte: the shifts are 4, 0 for factor 2 and
    // 6, 4, 2, 0 for factor 4.
    const unsigned shift = 8 - kPixels * (i % kFactor + 1);
    target[i] = kSpread[(source[i / kFactor] >> shift) % kSpread.size()];
  }
}

}  // namespace

void copyBits(const uint8_t* source, uint64_t sourceStart, uint8_t* target, uint64_t targetStart,
              uint64_t count) {
  uint64_t done = 0;
  if (sourceStart % 8 == 0 && targetStart % 8 == 0) {
    std::memcpy(target + targetStart / 8, source + sourceStart / 8, count / 8);
    // Up to 7 bits are left for the loop: of 20 bits, 16 are done here and 4 remain.
    done = count - count % 8;
  }
  while (done < count) {
    const uint64_t from = sourceStart + done;
    const uint64_t to = targetStart + done;
    // A run stops at the nearest byte boundary on either side. From source bit 6 to target bit 3
    // with 10 bits to go, it is min(2, 5, 10) = 2.
    const unsigned run = std::min({8 - from % 8, 8 - to % 8, count - done});
    // The left shift brings the first pixel to the top of the byte and the right shift moves it to
    // its target position. Bits pushed above the byte are dropped by the mask.
    mergeBits(target[to / 8], source[from / 8] << from % 8 >> to % 8, leadingBits(run) >> to % 8);
    done += run;
  }
}

void widenBits(const uint8_t* source, uint32_t width, unsigned exponent, uint8_t* target) {
  const size_t factor = size_t{1} << exponent;
  const size_t targetBytes = bytesForBits(uint64_t{width} << exponent);
  if (factor == 1) {
    std::memcpy(target, source, targetBytes);
  } else if (factor == 2) {
    spreadBits<2>(source, targetBytes, target);
  } else if (factor == 4) {
    spreadBits<4>(source, targetBytes, target);
  } else {
    // From factor 8 on, a pixel fills factor / 8 whole bytes.
    for (uint32_t x = 0; x < width; ++x) {
      target = std::fill_n(target, factor / 8, bitAt(source, x) ? 0xFF : 0);
    }
  }
}

}  // namespace imaging
