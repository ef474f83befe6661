/*
 * Makes the host's bitmaps in global memory, writes lines into them and turns them. A bitmap is
 * constructed in place in a block from allocateGlobal, so its deleter runs the destructor and then
 * frees the block. copyLines and fillWhite lock just the lines they write, and LineLock unlocks
 * them on every way out.
 */
#include "plugin/page/bitmap.h"

#include <algorithm>
#include <cstring>

#include "host/rs_transformations.h"
#include "platform/global_memory.h"

namespace plugin {
namespace {

constexpr uint8_t kWhite = 0xFF;  // in every format

}  // namespace

void GlobalFreeDeleter::operator()(RasterSlab* bitmap) const {
  bitmap->~RasterSlab();
  platform::freeGlobal(bitmap);
}

uint32_t bitsPerPixel(ImageFormat format) {
  if (format == ImageFormat::Rgb24) return 24;
  return format == ImageFormat::Gray8 ? 8 : 1;
}

uint32_t bytesPerLine(uint32_t width, ImageFormat format) {
  // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
  return (width * bitsPerPixel(format) + 7) / 8;
}

Bitmap makeBitmap(Size size, ImageFormat format, int resolution, Keeping keeping) {
  void* place = platform::allocateGlobal(sizeof(RasterSlab));
  if (!place) return nullptr;
  Bitmap bitmap(new (place)
                    RasterSlab(size.width, size.height, bytesPerLine(size.width, format), format,
                               resolution, 0, nullptr, keeping == Keeping::Temporary));
  // A width of 0 after construction counts as failure, and returning here destroys and frees the
  // object. The height is not tested, as 0 is allowed there.
  if (bitmap->Width() == 0) return nullptr;
  return bitmap;
}

uint32_t copyLines(const Lines& source, RasterSlab& target, uint32_t firstLine, const char* step) {
  // `firstLine` may equal the height, which gives 0 lines, but must not exceed it, as the unsigned
  // difference would wrap.
  const uint32_t count = std::min(source.size.height, target.Height() - firstLine);
  if (count == 0) return 0;

  const LineLock lock(target, target.Lock(firstLine, count), step);
  const size_t stride = target.BytesPerLine();
  if (stride == source.bytesPerLine) {
    std::memcpy(lock.data(), source.data, count * stride);
    return count;
  }
  const size_t copied = std::min<size_t>(stride, source.bytesPerLine);
  for (size_t line = 0; line < count; ++line) {
    uint8_t* const to = lock.data() + line * stride;
    std::memcpy(to, source.data + line * source.bytesPerLine, copied);
    std::memset(to + copied, kWhite, stride - copied);
  }
  return count;
}

void fillWhite(RasterSlab& bitmap, uint32_t firstLine, const char* step) {
  const uint32_t count = bitmap.Height() - firstLine;
  if (count == 0) return;
  const LineLock lock(bitmap, bitmap.Lock(firstLine, count), step);
  std::memset(lock.data(), kWhite, size_t{count} * bitmap.BytesPerLine());
}

bool turn(Bitmap& bitmap, Turn angle) {
  Bitmap turned(rsTransformations::CreateRotated(bitmap.get(), int(angle), nullptr));
  if (!turned) return false;
  bitmap = std::move(turned);
  return true;
}

}  // namespace plugin
