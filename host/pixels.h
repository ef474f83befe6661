// What the host's own code knows about bitmaps beyond their public face.
#pragma once

#include <memory>

#include "host/raster_slab.h"
#include "imaging/image_view.h"

namespace host {

// 0 for an unknown format.
uint32_t bitsPerPixel(ImageFormat format);

// Writes a byte of 0 or 255 for each of `width` 1-bit pixels.
void expandBits(const uint8_t* bits, size_t width, uint8_t* gray);

struct BitmapDeleter {
  void operator()(RasterSlab* bitmap) const;
};
using Bitmap = std::unique_ptr<RasterSlab, BitmapDeleter>;

// In global memory, without padding. Null when memory is short or it would have no pixels.
Bitmap newBitmap(unsigned width, unsigned height, ImageFormat format, int resolution);

// Holds a lock on all lines of a bitmap that has some.
template <typename Slab, typename Image>
class Locked : public Image {
 public:
  explicit Locked(Slab& bitmap)
      : Image{bitmap.Lock(0, bitmap.Height()), bitmap.Width(), bitmap.Height(),
              host::bitsPerPixel(bitmap.Format()), static_cast<ptrdiff_t>(bitmap.BytesPerLine())},
        bitmap_(bitmap) {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  ~Locked() { bitmap_.Unlock(this->top); }

 private:
  Slab& bitmap_;
};

using LockedSource = Locked<const RasterSlab, imaging::SourceImage>;
using LockedTarget = Locked<RasterSlab, imaging::TargetImage>;

}  // namespace host
