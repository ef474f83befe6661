// The host's bitmap. Lines run from the top down, BytesPerLine() apart.
//
// A bitmap that passes between the host and a plug-in is built in place in a block from
// platform::allocateGlobal. Whoever owns it last runs its destructor and frees that block.
#pragma once

#include <cstdint>

#include "host/export.h"

enum class ImageFormat : uint32_t {
  Rgb24 = 3,  // the bytes R, G, B
  Gray8 = 5,
  BlackWhite1 = 6,  // the leftmost pixel is the highest bit, and 1 is white
};

struct zin_palette;

// Any number of locks may be held at once, from any threads. IncreaseInBottom, SetPreview and the
// destructor need the bitmap to themselves.
class HOST_EXPORT RasterSlab {
 public:
  // The lines hold no particular value until they are written. When memory is short, the format is
  // unknown or `bytesPerLine` is too few for the width, the bitmap is empty instead: its width and
  // height are 0, and it can be neither locked nor increased. The last three arguments are not
  // used.
  RasterSlab(unsigned width, unsigned height, unsigned bytesPerLine, ImageFormat format,
             int resolution, int reserved, const zin_palette* palette, bool temporary) noexcept;
  RasterSlab(const RasterSlab&) = delete;
  RasterSlab& operator=(const RasterSlab&) = delete;
  ~RasterSlab();

  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }
  unsigned BytesPerLine() const { return bytesPerLine_; }
  ImageFormat Format() const { return format_; }
  int Resolution() const { return resolution_; }  // dots per inch

  // `count` consecutive lines, until they are unlocked. Null unless there is at least one and the
  // bitmap has them all.
  uint8_t* Lock(unsigned firstLine, unsigned count) noexcept;
  const uint8_t* Lock(unsigned firstLine, unsigned count) const noexcept;

  // Likewise, but as lines of exactly 3 * Width() bytes R, G, B. Also null when memory is short.
  const uint8_t* LockRGB(unsigned firstLine, unsigned count) const noexcept;

  // Does nothing for null.
  void Unlock(const uint8_t* lines) const noexcept;

  // Adds lines of no particular value, in amortised time and without a second copy of the bitmap.
  // Changes nothing and answers false when memory is short or a lock is held.
  bool IncreaseInBottom(unsigned lines) noexcept;

  // Keeps a copy. After null, or when memory is short, the bitmap has no preview.
  void SetPreview(const RasterSlab* preview) noexcept;
  const RasterSlab* Preview() const noexcept;

  static int PreviewResolution() noexcept;   // dots per inch
  static int MinimumPreviewSize() noexcept;  // pixels

 private:
  struct Storage;

  unsigned width_ = 0;
  unsigned height_ = 0;
  unsigned bytesPerLine_ = 0;
  ImageFormat format_;
  int resolution_;
  Storage* storage_ = nullptr;  // owned; null in an empty bitmap
};
