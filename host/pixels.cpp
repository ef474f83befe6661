/*
 * Creates and frees bitmaps in global memory and converts their pixel formats. A new bitmap is
 * owned by a pointer whose deleter undoes both the placement construction and the allocation.
 */
#include "pixels.h"

#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "platform/global_memory.h"

namespace host {
namespace {

// The shift binds before the mask, so x = 0 tests the highest bit: 0xA0 expands to 255, 0, 255 and
// five zeros.
constexpr auto kExpandedByte = [] {
  std::array<std::array<uint8_t, 8>, 256> table = {};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    for (unsigned x = 0; x < 8; ++x) table[byte][x] = byte & 0x80 >> x ? 0xFF : 0;
  }
  return table;
}();

}  // namespace

uint32_t bitsPerPixel(ImageFormat format) {
  switch (format) {
    case ImageFormat::Rgb24:
      return imaging::kRgbBits;
    case ImageFormat::Gray8:
      return imaging::kGrayBits;
    case ImageFormat::BlackWhite1:
      return imaging::kBlackWhiteBits;
  }
  return 0;
}

void expandBits(const uint8_t* bits, size_t width, uint8_t* gray) {
  for (; width >= 8; width -= 8, gray += 8) std::memcpy(gray, &kExpandedByte[*bits++], 8);
  // A width divisible by 8 must not read a byte past the line.
  if (width > 0) std::memcpy(gray, &kExpandedByte[*bits], width);
}

void BitmapDeleter::operator()(RasterSlab* bitmap) const {
  bitmap->~RasterSlab();
  platform::freeGlobal(bitmap);
}

Bitmap newBitmap(unsigned width, unsigned height, ImageFormat format, int resolution) {
  const uint64_t bytesPerLine = imaging::lineBytes(width, bitsPerPixel(format));
  // Computed in 64 bits, so a line too long for unsigned is refused and not cut short.
  if (!std::in_range<unsigned>(bytesPerLine)) return nullptr;
  void* block = platform::allocateGlobal(sizeof(RasterSlab));
  if (!block) return nullptr;
  Bitmap bitmap(new (block) RasterSlab(width, height, static_cast<unsigned>(bytesPerLine), format,
                                       resolution, 0, nullptr, false));
  // The constructor reports failure only by an empty bitmap. Returning here destroys it and frees
  // its block.
  if (bitmap->Width() == 0 || bitmap->Height() == 0) return nullptr;

  if (format == ImageFormat::BlackWhite1) {
    // The unused bits are white, whatever the memory held.
    const LockedTarget image(*bitmap);
    // The whole last byte is set, so its real pixels start white too.
    for (unsigned y = 0; y < height; ++y) image.line(y)[bytesPerLine - 1] = 0xFF;
  }
  return bitmap;
}

}  // namespace host
