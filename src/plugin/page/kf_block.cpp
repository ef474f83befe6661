/*
 * Reads a device's blocks and brings their lines into the page's format, in the buffer that they
 * were received or decoded into. BlockConverter::convert takes the blocks of a page in the order
 * they were sent, because the first width and the count of finished lines carry over from one
 * block to the next. A new page therefore needs a new converter. The converted lines can then go
 * through manageColors, and CopyScannedBlockToRS puts them into a host bitmap.
 */
#include "plugin/page/kf_block.h"

#include <algorithm>
#include <span>
#include <utility>

#include "plugin/glue/output.h"

namespace plugin {
namespace {

void decompress(QTRXImageBlock& block) {
  const LoggedStep step("-- QTRXImageBlock::Decompress");
  QTRXImageBlock decoded;
  if (QTRXImageBlock::DecompressOrThrow(block, decoded) != QTRXStatus::SUCCESS) {
    throw BadBlock("QTRXImageBlock::Decompress FAIL");
  }
  block = std::move(decoded);
}

void orderColors(QTRXImageBlock& block) {
  const LoggedStep step("-- QTRXImageBlock::ConvertColorDataToRGBTriplets");
  if (QTRXImageBlock::ConvertColorDataToRGBTriplets(block) != QTRXStatus::SUCCESS) {
    throw BadBlock("QTRXImageBlock::ConvertColorDataToRGBTriplets FAIL");
  }
}

// The device's 1 is black, the host's is white.
void SwapBW(std::span<uint8_t> bytes) {
  const LoggedStep step("-- SwapBW");
  for (uint8_t& byte : bytes) byte = uint8_t(~byte);
}

QTRXDataType dataTypeOf(ImageFormat format) {
  if (format == ImageFormat::Rgb24) return QTRXDataType::RGB_TRIPLETS;
  return format == ImageFormat::Gray8 ? QTRXDataType::GRAY_BYTES : QTRXDataType::BW_BITS;
}

}  // namespace

QTRXStatus readBlock(QTRXSession& session, QTRXImageBlock& block) {
  const QTRXStatus status = session.getImageBlock(QTRXOutputType::DECRYPTED_RAW_DATA, &block);
  const bool isEmpty = status == QTRXStatus::SUCCESS && block.getDataSize() == 0;
  return isEmpty ? QTRXStatus::UNKNOWN_ERROR : status;
}

// The order matters: the type is read after decoding, since it decides on the two later steps, and
// `check` sees the block once its colours are in order.
KFBlock BlockConverter::convert(QTRXImageBlock block) {
  if (QTRXIsCompressedType(block.getDataType())) {
    decompress(block);
    PLUGIN_STEP_LOG(Debug, "block w:%u, h:%u", block.getWidth(), block.getHeight());
  }
  const QTRXDataType type = block.getDataType();
  if (QTRXIsColorType(type) && type != QTRXDataType::RGB_TRIPLETS) orderColors(block);
  check(block);
  PLUGIN_STEP_LOG(Debug, "scannedBlock w:%u, h:%u", block.getWidth(), block.getHeight());
  if (type == QTRXDataType::BW_BITS) SwapBW({block.getData(), block.getDataSize()});

  const uint32_t height = page_.size.height;
  // Rounded up, so that the last scanned line may reach past the end. With height 1001, factor 2
  // and 996 lines done, (5 + 1) / 2 = 3 lines are taken and linesDone_ becomes 1002. linesDone_
  // must still be below the height, which holds until the page is complete.
  const uint32_t linesMissing = (height - linesDone_ + page_.yFactor() - 1) / page_.yFactor();
  const uint32_t lineCount = std::min(block.getHeight(), linesMissing);
  linesDone_ += lineCount * page_.yFactor();
  complete_ = block.isLastBlock() || linesDone_ >= height;
  // Below 100 until the page is complete, as the division rounds down: 999 of 1000 lines give 99.
  // `check` has limited the height to kLongestSide, so the product fits 32 bits.
  const int percent = complete_ ? kPageComplete : int(linesDone_ * kPageComplete / height);
  return {std::move(block), lineCount, percent};
}

// Nothing that the device says about a block is taken on trust: all later steps rely on this.
void BlockConverter::check(const QTRXImageBlock& block) {
  // This is all that taking a block's lines over takes, as they stay where they are.
  const LoggedStep step("-- CopyScannedBlockToRS");
  if (block.getDataType() != dataTypeOf(page_.format)) {
    throw BadBlock("the block's type does not fit the page");
  }
  if (block.getHeight() == 0) throw BadBlock("the block has no lines");
  // 0 means that no block has been seen. A first block of width 0 does not pass either, because
  // sizeRefusal finds the page too narrow.
  if (firstWidth_ == 0) {
    firstWidth_ = block.getWidth();
    if (sizeRefusal(page_.withScannedWidth(firstWidth_))) {
      throw BadBlock("the block's width breaks the limits of a page");
    }
  }
  if (block.getWidth() != firstWidth_) throw BadBlock("the width changes within the page");
}

void manageColors(imaging::ImageCMS& transform, KFBlock& block) {
  const LoggedStep step("-- implement ICC");
  uint8_t* const pixels = block.image.getData();
  // Colours that cannot be translated are still the scanner's, which is better than no page.
  static_cast<void>(transform.Translate(pixels, block.image.getWidth(), pixels,
                                        block.image.getHeight(), block.image.getBytesPerLine()));
}

void CopyScannedBlockToRS(const Lines& lines, const PageLayout& page, Bitmap& strip) {
  if (!strip || Size{strip->Width(), strip->Height()} != lines.size) {
    // The old strip is freed first, so that two are never held at once. Only the size is compared
    // above, so a strip must not be passed on to a page of another format or resolution.
    strip = nullptr;
    strip = makeBitmap(lines.size, page.format, int(page.resolution), Keeping::Temporary);
  }
  if (!strip) {
    PLUGIN_STEP_LOG(Error, "new RasterSlab  FAIL");
    PLUGIN_STEP_LOG(Error, "QTRXImageBlock::CopyScannedBlockToRS FAIL");
    return;
  }
  copyLines(lines, *strip, 0, "scannedBlock->Lock  FAIL");
}

}  // namespace plugin
