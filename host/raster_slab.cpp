/*
 * Keeps a bitmap as one growing run of lines and lends out pointers into it. Lock and LockRGB hand
 * out lines, and Unlock looks at the address it gets back to tell what was lent: the pixels
 * themselves, which are merely counted, or an RGB copy, which is freed. IncreaseInBottom refuses
 * to grow while that count is above zero, so locked lines have to be returned before more are
 * added. Without storage, after a failed construction, Lock, IncreaseInBottom and Preview answer
 * null or false.
 */
#include "host/raster_slab.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <new>
#include <utility>
#include <vector>

#include "host/rs_transformations.h"
#include "pixels.h"
#include "platform/growing_memory.h"
#include "primitives/mutex.h"

struct RasterSlab::Storage {
  platform::GrowingMemory pixels;
  std::atomic<size_t> locks = 0;  // on `pixels`
  host::Bitmap preview;

  primitives::Mutex mutex;
  // Holds the converted copies that LockRGB has lent out; Unlock finds a copy by the address of
  // its bytes.
  std::list<std::vector<uint8_t>> rgbCopies KF_GUARDED_BY(mutex);
};

namespace {

constexpr int kPreviewResolution = 36;
constexpr int kMinimumPreviewSize = 128;

// The result has no padding between lines. Black and white is first expanded to a byte per pixel,
// then takes the same path as grey, where a value of 90 becomes 90, 90, 90.
std::vector<uint8_t> toRgb(const imaging::SourceImage& image) {
  std::vector<uint8_t> rgb(size_t{image.width} * image.height * imaging::kRgbBytes);
  const bool blackWhite = image.bitsPerPixel == imaging::kBlackWhiteBits;
  std::vector<uint8_t> expanded(blackWhite ? image.width : 0);
  uint8_t* target = rgb.data();
  for (uint32_t y = 0; y < image.height; ++y) {
    if (image.bitsPerPixel == imaging::kRgbBits) {
      target = std::copy_n(image.line(y), size_t{image.width} * imaging::kRgbBytes, target);
      continue;
    }
    if (blackWhite) host::expandBits(image.line(y), image.width, expanded.data());
    const uint8_t* gray = blackWhite ? expanded.data() : image.line(y);
    for (uint32_t x = 0; x < image.width; ++x) {
      target = std::fill_n(target, imaging::kRgbBytes, gray[x]);
    }
  }
  return rgb;
}

}  // namespace

RasterSlab::RasterSlab(unsigned width, unsigned height, unsigned bytesPerLine, ImageFormat format,
                       int resolution, int, const zin_palette*, bool) noexcept
    : format_(format), resolution_(resolution) {
  const uint64_t needed = imaging::lineBytes(width, host::bitsPerPixel(format));
  if (needed == 0 || bytesPerLine < needed) return;
  storage_ = new (std::nothrow) Storage;
  bytesPerLine_ = bytesPerLine;
  // Growing multiplies by bytesPerLine_, so that is set first. A failed allocation ends up here
  // too, since the call answers false without storage.
  if (IncreaseInBottom(height)) {
    width_ = width;
  } else {
    delete std::exchange(storage_, nullptr);
    bytesPerLine_ = 0;
  }
}

RasterSlab::~RasterSlab() { delete storage_; }

uint8_t* RasterSlab::Lock(unsigned firstLine, unsigned count) noexcept {
  return const_cast<uint8_t*>(std::as_const(*this).Lock(firstLine, count));
}

const uint8_t* RasterSlab::Lock(unsigned firstLine, unsigned count) const noexcept {
  // The 64-bit sum keeps a huge firstLine from wrapping round into the valid range.
  if (count == 0 || uint64_t{firstLine} + count > height_) return nullptr;
  // Relaxed, so that counting locks orders nothing that a plug-in has to order itself.
  storage_->locks.fetch_add(1, std::memory_order_relaxed);
  return storage_->pixels.data() + size_t{firstLine} * bytesPerLine_;
}

const uint8_t* RasterSlab::LockRGB(unsigned firstLine, unsigned count) const noexcept {
  const uint64_t rgbLine = imaging::lineBytes(width_, imaging::kRgbBits);
  const uint8_t* lines = Lock(firstLine, count);
  // Lines returned as they are stay locked until Unlock. Rgb24 lines with padding, say 12 bytes
  // for 3 pixels, are still copied, to 9 bytes each.
  if (!lines || (format_ == ImageFormat::Rgb24 && bytesPerLine_ == rgbLine)) return lines;

  const uint8_t* copy = nullptr;
  // Lock has refused a count of 0, so the division is defined. The test keeps the buffer size in
  // toRgb from overflowing.
  if (rgbLine <= SIZE_MAX / count) {
    try {
      auto rgb = toRgb({lines, width_, count, host::bitsPerPixel(format_),
                        static_cast<ptrdiff_t>(bytesPerLine_)});
      const primitives::MutexLock lock(storage_->mutex);
      copy = storage_->rgbCopies.emplace_back(std::move(rgb)).data();
    } catch (const std::exception&) {
      // Null tells the caller.
    }
  }
  // The copy no longer depends on the pixels, so the slab may grow while the caller still holds
  // it.
  Unlock(lines);
  return copy;
}

void RasterSlab::Unlock(const uint8_t* lines) const noexcept {
  if (!lines || !storage_) return;
  const platform::GrowingMemory& pixels = storage_->pixels;
  // std::less orders pointers into unrelated blocks too, which a plain comparison does not
  // promise.
  if (!std::less<>()(lines, pixels.data()) && std::less<>()(lines, pixels.data() + pixels.size())) {
    storage_->locks.fetch_sub(1, std::memory_order_relaxed);
  } else {
    const primitives::MutexLock lock(storage_->mutex);
    storage_->rgbCopies.remove_if([lines](const auto& copy) { return copy.data() == lines; });
  }
}

bool RasterSlab::IncreaseInBottom(unsigned lines) noexcept {
  const uint64_t height = uint64_t{height_} + lines;
  if (!storage_ || storage_->locks != 0 || !std::in_range<unsigned>(height)) return false;
  const uint64_t size = height * bytesPerLine_;
  if (!std::in_range<size_t>(size) || !storage_->pixels.growTo(static_cast<size_t>(size))) {
    return false;
  }
  height_ += lines;
  return true;
}

void RasterSlab::SetPreview(const RasterSlab* preview) noexcept {
  // A turn by 0 degrees makes a copy that this slab owns. A null or empty preview gives null and
  // so removes the former one.
  if (storage_) storage_->preview.reset(rsTransformations::CreateRotated(preview, 0, nullptr));
}

const RasterSlab* RasterSlab::Preview() const noexcept {
  return storage_ ? storage_->preview.get() : nullptr;
}

int RasterSlab::PreviewResolution() noexcept { return kPreviewResolution; }

int RasterSlab::MinimumPreviewSize() noexcept { return kMinimumPreviewSize; }
