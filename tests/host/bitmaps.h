// Host bitmaps from and to plain bytes.
#pragma once

#include <cstring>
#include <memory>
#include <new>

#include "host/raster_slab.h"
#include "platform/global_memory.h"
#include "support/picture.h"

namespace test {

// The object is built in place in global memory, so delete would be wrong: the destructor runs
// first, then the memory goes back to where it came from.
struct BitmapDeleter {
  void operator()(RasterSlab* bitmap) const {
    bitmap->~RasterSlab();
    platform::freeGlobal(bitmap);
  }
};
using Bitmap = std::unique_ptr<RasterSlab, BitmapDeleter>;

// At 300 dpi, with padding after each line and with all unused bits set.
inline Bitmap bitmapOf(const Picture& picture) {
  const ImageFormat format = picture.depth == 24  ? ImageFormat::Rgb24
                             : picture.depth == 8 ? ImageFormat::Gray8
                                                  : ImageFormat::BlackWhite1;
  const Bytes bytes = picture.bytes(true, 0xFF);
  // Bytes for one line, without the padding. Three 8-bit pixels take 3 bytes and get a line of 5
  // in the bitmap.
  const unsigned size = bytes.size() / picture.height;
  Bitmap bitmap(new (platform::allocateGlobal(sizeof(RasterSlab))) RasterSlab(
      picture.width, picture.height, size + 2, format, 300, 0, nullptr, false));
  // Lines are copied one by one because the source has them back to back, while in the bitmap each
  // is followed by two more bytes.
  for (unsigned y = 0; y < picture.height; ++y) {
    uint8_t* line = bitmap->Lock(y, 1);
    std::memcpy(line, &bytes[y * size], size);
    bitmap->Unlock(line);
  }
  return bitmap;
}

inline Bitmap bitmapOf(uint32_t width, uint32_t depth, const Bytes& samples) {
  // The height follows from the samples: 6 samples at width 1 and depth 24 make 6 / 1 / 3 = 2
  // lines. At the other depths a pixel is one sample, even a 1-bit one. The width must not be 0.
  Picture picture(width, samples.size() / width / (depth == 24 ? 3 : 1), depth);
  picture.samples = samples;
  return bitmapOf(picture);
}

// Takes whole lines of BytesPerLine() under one lock, so bytes counted there that are not pixels
// are copied too.
inline Bytes pixelsOf(const RasterSlab& bitmap) {
  const uint8_t* lines = bitmap.Lock(0, bitmap.Height());
  Bytes bytes(lines, lines + bitmap.Height() * bitmap.BytesPerLine());
  bitmap.Unlock(lines);
  return bytes;
}

}  // namespace test
