// The host's bitmaps, owned and locked by scope.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "host/raster_slab.h"

namespace plugin {

// The host could not make, enlarge, turn or lock a bitmap. what() names the step.
class BitmapFailure : public std::bad_alloc {
 public:
  explicit BitmapFailure(const char* step) : step_(step) {}
  const char* what() const noexcept override { return step_; }

 private:
  const char* step_;
};

// Host bitmaps are built in place in global memory, so that either side can free them.
struct GlobalFreeDeleter {
  void operator()(RasterSlab* bitmap) const;
};
using Bitmap = std::unique_ptr<RasterSlab, GlobalFreeDeleter>;

struct Size {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const Size&) const = default;
};

// Consecutive lines of pixels that someone else owns.
struct Lines {
  const uint8_t* data = nullptr;
  Size size;
  uint32_t bytesPerLine = 0;
};

// Whether the plug-in lets go of a bitmap again soon. The host may store the two kinds differently.
enum class Keeping { Lasting, Temporary };

uint32_t bitsPerPixel(ImageFormat format);
uint32_t bytesPerLine(uint32_t width, ImageFormat format);

// With lines of no particular value; a bitmap that is to grow has the height 0. Null on failure.
Bitmap makeBitmap(Size size, ImageFormat format, int resolution, Keeping keeping);

// Lines of a bitmap, locked for as long as this lives: to be written, or if `Slab` is const, read.
template <typename Slab>
class [[nodiscard]] LineLock {
 public:
  using Byte = std::conditional_t<std::is_const_v<Slab>, const uint8_t, uint8_t>;

  // `lines` is what the bitmap's Lock or LockRGB answered. Null throws BitmapFailure(step).
  LineLock(Slab& bitmap, Byte* lines, const char* step) : bitmap_(bitmap), lines_(lines) {
    if (!lines_) throw BitmapFailure(step);
  }
  LineLock(const LineLock&) = delete;
  LineLock& operator=(const LineLock&) = delete;
  ~LineLock() { bitmap_.Unlock(lines_); }

  Byte* data() const { return lines_; }

 private:
  Slab& bitmap_;
  Byte* const lines_;
};

// Copies lines of the target's format to `firstLine` and below, and answers how many. What does not
// fit is cut off, and the rest of a narrow line becomes white. Throws BitmapFailure(step).
uint32_t copyLines(const Lines& source, RasterSlab& target, uint32_t firstLine, const char* step);

// From `firstLine` to the bottom. Throws BitmapFailure(step).
void fillWhite(RasterSlab& bitmap, uint32_t firstLine, const char* step);

// Counter-clockwise.
enum class Turn { Quarter = 90, Half = 180 };

// Replaces the bitmap by a turned one. False, and nothing changed, on failure.
[[nodiscard]] bool turn(Bitmap& bitmap, Turn angle);

}  // namespace plugin
