// From the blocks that a device sends to lines in the page's format.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>

#include "imaging/image_cms.h"
#include "plugin/page/bitmap.h"
#include "plugin/page/page_layout.h"
#include "plugin/scan_kit.h"

namespace plugin {

inline constexpr int kPageComplete = 100;  // per cent

// Lines of a page in its format, at the device's resolution. They stay in the buffer that they were
// received or decoded into, and move from worker to worker with it.
struct KFBlock {
  // Those that lie on the page, and up to `extra` of those that the device has sent beyond its end.
  Lines lines(uint32_t extra = 0) const {
    const uint32_t count = lineCount + std::min(extra, image.getHeight() - lineCount);
    return {image.getData(), {image.getWidth(), count}, image.getBytesPerLine()};
  }
  Lines allLines() const { return lines(image.getHeight()); }
  uint32_t getDataSize() const { return image.getDataSize(); }
  bool completesPage() const { return percent == kPageComplete; }

  QTRXImageBlock image;
  uint32_t lineCount = 0;  // fewer than the image has where that runs past the end of the page
  int percent = 0;         // of the page, with these lines
};

// The device sent something that cannot be part of the page. what() says what.
class BadBlock : public std::exception {
 public:
  explicit BadBlock(const char* reason) : reason_(reason) {}
  const char* what() const noexcept override { return reason_; }

 private:
  const char* reason_;
};

// Reads the next block of the current page as the device made it. An empty one is UNKNOWN_ERROR.
QTRXStatus readBlock(QTRXSession& session, QTRXImageBlock& block);

// Converts the blocks of one page, in order.
class BlockConverter {
 public:
  explicit BlockConverter(const PageLayout& page) : page_(page) {}

  // A page is complete with the device's last block or with its own last line, whichever is first.
  // The blocks that still come are not to be converted.
  bool pageIsComplete() const { return complete_; }

  // Throws BadBlock and std::bad_alloc.
  KFBlock convert(QTRXImageBlock block);

 private:
  void check(const QTRXImageBlock& block);

  PageLayout page_;
  uint32_t firstWidth_ = 0;
  uint32_t linesDone_ = 0;  // of the enlarged page
  bool complete_ = false;
};

// Translates the lines of a colour block in place. If that fails they go on as they are.
void manageColors(imaging::ImageCMS& transform, KFBlock& block);

// The lines as a host bitmap, which the host can scale. `strip` is used again when it has
// the right size, and is null afterwards when none can be made. Throws BitmapFailure.
void CopyScannedBlockToRS(const Lines& lines, const PageLayout& page, Bitmap& strip);

}  // namespace plugin
