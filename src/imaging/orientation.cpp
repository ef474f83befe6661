/*
 * Makes every reorientation out of three operations: copying lines, mirroring lines, and swapping
 * rows with columns. reorient() combines them with views that run from the bottom line up, so no
 * operation needs a second pass or a buffer for the image. Transposing cuts the source into tiles
 * whose size and method depend on the depth, with slower or masked handling where a tile is cut
 * short by the edge. Several fast paths move more bytes than a pixel has and rely on later writes
 * to repair the surplus, so their order matters.
 */
#include "imaging/orientation.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/bit_line.h"

namespace imaging {
namespace {

// Moves a pixel of 3 bytes in one step, so both lines must go on after it.
void copyRgbAndSpareByte(const uint8_t* source, uint8_t* target) { std::memcpy(target, source, 4); }

// The source's pixels from (left, top) on. Transposing goes tile by tile, so that the pieces of
// lines that it reads and writes stay in the cache.
struct Tile {
  uint32_t left;
  uint32_t top;
  // Less than the full tile size only at the right edge, as the height is only at the bottom.
  uint32_t width;
  uint32_t height;
};

// Moves exactly kBytes per pixel and touches nothing beside them, which makes it fit for tiles at
// the edges.
template <size_t kBytes>
void transposePixels(SourceImage source, Tile tile, TargetImage target) {
  for (uint32_t x = tile.left; x < tile.left + tile.width; ++x) {
    for (uint32_t y = tile.top; y < tile.top + tile.height; ++y) {
      std::memcpy(target.line(x) + kBytes * y, source.line(y) + kBytes * x, kBytes);
    }
  }
}

struct RgbTiles {
  static constexpr uint32_t kWidth = 16;
  static constexpr uint32_t kHeight = 128;
  static constexpr uint32_t kLookAhead = 3 * kWidth;  // pixels

  // The processor cannot foresee accesses to so many lines at once. So each column that is done
  // asks for its share of what the tiles to the right will read and write. The compiler would
  // drop a call of this as having no effect, were it not inlined.
  [[gnu::always_inline]] static void prefetch(const SourceImage& source, Tile tile, uint32_t column,
                                              const TargetImage& target) {
    constexpr uint32_t kCacheLine = 64;
    constexpr uint32_t kLinesPerColumn = kHeight / kWidth;
    // Past this check, the source column looked up and the target line of the next tile both lie
    // inside their images.
    if (source.width - tile.left <= kLookAhead) return;
    for (uint32_t y = column * kLinesPerColumn; y < (column + 1) * kLinesPerColumn; ++y) {
      __builtin_prefetch(source.line(tile.top + y) + kRgbBytes * (tile.left + kLookAhead));
    }
    uint8_t* next = target.line(tile.left + column + kWidth) + kRgbBytes * tile.top;
    // The 384 bytes may begin in the middle of a cache line and then touch 7 of them, hence `<=`.
    for (uint32_t i = 0; i <= kRgbBytes * kHeight; i += kCacheLine) {
      __builtin_prefetch(next + i, /*for writing*/ 1);
    }
  }

  static void transpose(SourceImage source, Tile tile, TargetImage target) {
    // The spare byte would pass the end of a source line at the right edge, and of a target line
    // at the bottom. Elsewhere it lands in the first pixel of the tile below, which is transposed
    // later and overwrites it. Tiles that get past this check always have full size.
    if (tile.left + tile.width == source.width || tile.top + tile.height == source.height) {
      return transposePixels<kRgbBytes>(source, tile, target);
    }
    for (uint32_t x = tile.left; x < tile.left + kWidth; ++x) {
      prefetch(source, tile, x - tile.left, target);
      const uint8_t* from = source.line(tile.top) + kRgbBytes * x;
      uint8_t* to = target.line(x) + kRgbBytes * tile.top;
#pragma GCC unroll 16
      for (uint32_t y = 0; y < kHeight; ++y, from += source.stride) {
        copyRgbAndSpareByte(from, to + kRgbBytes * y);
      }
    }
  }
};

struct GrayTiles {
  static constexpr uint32_t kWidth = 16;
  static constexpr uint32_t kHeight = kWidth;

  using Row [[gnu::vector_size(kWidth)]] = uint8_t;
  struct Rows {
    Row row[kHeight];
  };

  // Done four times over, this transposes.
  static Rows interleaveHalves(const Rows& rows) {
    // Number the 256 samples 16 * row + column. One pass rotates the 8 bits of that number left by
    // one, so four passes swap row and column: row 1, column 2 goes 18, 36, 72, 144, 33, which is
    // row 2, column 1.
    Rows result;
    for (uint32_t i = 0; i < kHeight / 2; ++i) {
      const Row a = rows.row[i];
      const Row b = rows.row[i + kHeight / 2];
      result.row[2 * i] =
          __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      result.row[2 * i + 1] = __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                      13, 29, 14, 30, 15, 31);
    }
    return result;
  }

  static void transpose(SourceImage source, Tile tile, TargetImage target) {
    // The loads and stores below always move 16 bytes, which a short tile does not have.
    if (tile.width < kWidth || tile.height < kHeight) {
      return transposePixels<1>(source, tile, target);
    }
    Rows rows;
    for (uint32_t i = 0; i < kHeight; ++i) {
      std::memcpy(&rows.row[i], source.line(tile.top + i) + tile.left, kWidth);
    }
    for (uint32_t done = 1; done < kHeight; done *= 2) rows = interleaveHalves(rows);
    for (uint32_t i = 0; i < kWidth; ++i) {
      std::memcpy(target.line(tile.left + i) + tile.top, &rows.row[i], kHeight);
    }
  }
};

struct BitTiles {
  static constexpr uint32_t kWidth = 8;
  static constexpr uint32_t kHeight = 8;

  // Exchanges the bits in `mask` with those that lie `distance` above them.
  static uint64_t exchange(uint64_t bits, uint64_t mask, int distance) {
    // Marks the pairs whose bits differ; flipping both bits of such a pair swaps them. With mask 1
    // and distance 1, binary 10 becomes 01.
    const uint64_t difference = (bits ^ bits >> distance) & mask;
    return bits ^ difference ^ difference << distance;
  }

  static void transpose(SourceImage source, Tile tile, TargetImage target) {
    uint64_t bits = 0;  // the top line in the highest byte
    // Lines that a short tile lacks stay zero, and the mask below keeps them out of the target.
    for (uint32_t y = 0; y < tile.height; ++y) {
      bits |= uint64_t{source.line(tile.top + y)[tile.left / 8]} << 8 * (kHeight - 1 - y);
    }
    // In squares of 2, 4 and 8 pixels, the two quarters beside the diagonal change places.
    bits = exchange(bits, 0x00AA00AA00AA00AA, 7);
    bits = exchange(bits, 0x0000CCCC0000CCCC, 14);
    bits = exchange(bits, 0x00000000F0F0F0F0, 28);
    // Byte x from the top now holds source column x. Columns past the image's width were read
    // along with their byte and are dropped here.
    for (uint32_t x = 0; x < tile.width; ++x) {
      mergeBits(target.line(tile.left + x)[tile.top / 8],
                static_cast<uint8_t>(bits >> 8 * (kWidth - 1 - x)), leadingBits(tile.height));
    }
  }
};

template <typename Tiles>
void transposeTiles(SourceImage source, TargetImage target) {
  Tile tile = {};
  // Stepping by the clipped height ends exactly at the source's height, so the sum cannot wrap
  // around. The same holds for the width.
  for (tile.top = 0; tile.top < source.height; tile.top += tile.height) {
    tile.height = std::min(Tiles::kHeight, source.height - tile.top);
    for (tile.left = 0; tile.left < source.width; tile.left += tile.width) {
      tile.width = std::min(Tiles::kWidth, source.width - tile.left);
      Tiles::transpose(source, tile, target);
    }
  }
}

void transpose(const SourceImage& source, const TargetImage& target) {
  if (source.bitsPerPixel == kRgbBits) return transposeTiles<RgbTiles>(source, target);
  if (source.bitsPerPixel == kGrayBits) return transposeTiles<GrayTiles>(source, target);
  transposeTiles<BitTiles>(source, target);
}

// The end pixels are copied with exactly 3 bytes, since a fourth would be read past the source's
// line or written past the target's. The final copy must follow the loop, whose last spare byte
// falls on that pixel.
void mirrorRgbLine(const uint8_t* source, size_t width, uint8_t* target) {
  const size_t last = kRgbBytes * (width - 1);
  std::memcpy(target, source + last, kRgbBytes);
  for (size_t at = kRgbBytes; at < last; at += kRgbBytes) {
    copyRgbAndSpareByte(source + last - at, target + at);
  }
  std::memcpy(target + last, source, kRgbBytes);
}

void mirrorGrayLine(const uint8_t* source, size_t width, uint8_t* target) {
  uint64_t pixels;
  // Takes 8 pixels at a time off the source's end. Of 10 pixels, 9 down to 2 go first, and
  // reverse_copy() adds 1 and 0.
  for (; width >= sizeof pixels; width -= sizeof pixels, target += sizeof pixels) {
    std::memcpy(&pixels, source + width - sizeof pixels, sizeof pixels);
    pixels = __builtin_bswap64(pixels);
    std::memcpy(target, &pixels, sizeof pixels);
  }
  std::reverse_copy(source, source + width, target);
}

// Filled at compile time; 0x06, for example, maps to 0x60.
constexpr auto kMirroredByte = [] {
  std::array<uint8_t, 256> table = {};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit) table[byte] |= (byte >> bit & 1) << (7 - bit);
  }
  return table;
}();

// Once mirrored, the unused bits of the source's last byte come first and must be shifted out.
// With 10 pixels, `unused` is 6: target byte 0 gets pixels 9 to 2 out of two source bytes, and the
// last byte gets pixels 1 and 0 in its two highest bits.
void mirrorBitLine(const uint8_t* source, size_t width, uint8_t* target) {
  const size_t last = (width - 1) / 8;
  const unsigned unused = 7 - (width - 1) % 8;
  for (size_t i = 0; i < last; ++i) {
    const unsigned pair =
        kMirroredByte[source[last - i]] << 8 | kMirroredByte[source[last - i - 1]];
    target[i] = static_cast<uint8_t>(pair << unused >> 8);
  }
  mergeBits(target[last], kMirroredByte[source[0]] << unused, leadingBits(8 - unused));
}

void mirror(const SourceImage& source, const TargetImage& target) {
  const auto mirrorLine = source.bitsPerPixel == kRgbBits    ? mirrorRgbLine
                          : source.bitsPerPixel == kGrayBits ? mirrorGrayLine
                                                             : mirrorBitLine;
  for (uint32_t y = 0; y < source.height; ++y) {
    mirrorLine(source.line(y), source.width, target.line(y));
  }
}

void copy(const SourceImage& source, const TargetImage& target) {
  for (uint32_t y = 0; y < source.height; ++y) {
    copyBits(source.line(y), 0, target.line(y), 0, uint64_t{source.width} * source.bitsPerPixel);
  }
}

}  // namespace

// Turn90 sends pixel (x, y) to column y of line width - 1 - x, so the top right corner becomes the
// top left. upsideDown() looks up the last line, which is why an image without lines is not
// allowed.
void reorient(const SourceImage& source, Reorientation change, const TargetImage& target) {
  switch (change) {
    case Reorientation::None:
      return copy(source, target);
    case Reorientation::Turn90:
      return transpose(source, target.upsideDown());
    case Reorientation::Turn180:
      return mirror(source.upsideDown(), target);
    case Reorientation::Turn270:
      return transpose(source.upsideDown(), target);
    case Reorientation::LeftToRight:
      return mirror(source, target);
    case Reorientation::TopToBottom:
      return copy(source.upsideDown(), target);
  }
}

}  // namespace imaging
