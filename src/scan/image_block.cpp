#include "scan/image_block.h"

#include <algorithm>
#include <new>
#include <utility>

#include "codec/size_limit.h"
#include "scan/blocks/jbig_converter.h"
#include "scan/blocks/jpeg_converter.h"
#include "scan/log.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

using Inner::DecodedImage;
using enum QTRXDataType;

QTRXStatus refuseInit(const char* reason) {
  KF_SCAN_LOG(Error, "QTRXImageBlock::init: wrong usage, %ts", reason);
  return QTRXStatus::INVALID_PARAMETER;
}

void swapOuterBytes(std::span<uint8_t> triplets) {
  for (size_t i = 0; i < triplets.size(); i += 3) std::swap(triplets[i], triplets[i + 2]);
}

void interleavePlanes(std::span<uint8_t> lines, size_t width, QTRXDataType order) {
  const size_t lineSize = 3 * width;
  const auto planes = std::make_unique_for_overwrite<uint8_t[]>(lineSize);
  const uint8_t* first = planes.get();
  const uint8_t* second = first + width;
  const uint8_t* third = second + width;
  if (order == BGR_TRIPLETS) std::swap(first, third);

  for (size_t start = 0; start < lines.size(); start += lineSize) {
    uint8_t* const line = &lines[start];
    std::copy_n(line, lineSize, planes.get());
    for (size_t x = 0; x < width; ++x) {
      line[3 * x] = first[x];
      line[3 * x + 1] = second[x];
      line[3 * x + 2] = third[x];
    }
  }
}

// Null when memory runs out.
std::unique_ptr<Inner::IQTRXImageConverter> converterFor(QTRXDataType type) {
  using Pointer = std::unique_ptr<Inner::IQTRXImageConverter>;
  if (type == JBIG_DATA) return Pointer(new (std::nothrow) Inner::QTRXJBIGImageConverter);
  return Pointer(new (std::nothrow) Inner::QTRXJpegImageConverter);
}

uint32_t loggedSize(const DecodedImage& image) {
  return uint32_t(std::min<uint64_t>(image.size, UINT32_MAX));
}

bool isUsable(const DecodedImage& image) {
  if (image.size == 0 || image.size == DecodedImage::kUnknown || image.width == 0 ||
      image.height == 0) {
    KF_SCAN_LOG(
        Warn,
        "QTRXImageBlock::Decompress: wrong image parameters (size = %d, width = %d, height = %d)",
        loggedSize(image), image.width, image.height);
    return false;
  }
  if (image.size > codec::kMaxDecodedSize) {
    KF_SCAN_LOG(Warn, "QTRXImageBlock::Decompress: uncompressed size is too big (%d)",
                loggedSize(image));
    return false;
  }
  return true;
}

QTRXStatus decodeBlock(Inner::IQTRXImageConverter& converter, const QTRXImageBlock& in,
                       QTRXImageBlock& out) {
  const std::span stream(in.getData(), in.getDataSize());
  const DecodedImage header = converter.decode(stream, {});
  if (!isUsable(header)) return QTRXStatus::UNKNOWN_ERROR;

  const QTRXStatus status = out.init(in.getDecodedType(), uint32_t(header.size), header.width,
                                     header.height, in.isLastBlock());
  if (status != QTRXStatus::SUCCESS) {
    KF_SCAN_LOG(Error, "[ERROR] QTRXImageBlock::Decompress: cannot create block out, %ts",
                QTRXStatusToText(status));
    return status;
  }

  const DecodedImage image = converter.decode(stream, {out.getData(), out.getDataSize()});
  if (image.size != out.getDataSize()) {
    KF_SCAN_LOG(
        Error,
        "[ERROR] QTRXImageBlock::Decompress: decompressed size (%d) is not equal to estimated (%d)",
        loggedSize(image), out.getDataSize());
    out.free();
    return QTRXStatus::UNKNOWN_ERROR;
  }
  return QTRXStatus::SUCCESS;
}

}  // namespace

QTRXImageBlock::QTRXImageBlock(QTRXImageBlock&& other) noexcept { *this = std::move(other); }

QTRXImageBlock& QTRXImageBlock::operator=(QTRXImageBlock&& other) noexcept {
  data_ = std::move(other.data_);
  layout_ = std::exchange(other.layout_, Layout());
  return *this;
}

QTRXStatus QTRXImageBlock::init(QTRXDataType dataType, uint32_t dataSize, uint32_t width,
                                uint32_t height, bool lastBlock, QTRXDataType decodedType) {
  if (getDataType() != UNDEFINED) return refuseInit("block is not freed");

  if (dataType == NULL_DATA) {
    layout_.dataType = NULL_DATA;
    if (dataSize != 0 || width != 0 || height != 0) return refuseInit("invalid parameters");
    layout_.lastBlock = lastBlock;
    return QTRXStatus::SUCCESS;
  }

  if (QTRXIsCompressedType(dataType)) {
    if (dataSize == 0 || width != 0 || height != 0 || !QTRXIsRawType(decodedType)) {
      return refuseInit("invalid parameters for compressed type");
    }
    return allocate({dataType, decodedType, dataSize, dataSize, width, height, lastBlock});
  }

  if (!QTRXIsRawType(dataType) || dataSize == 0 || width == 0 || height == 0) {
    return refuseInit("invalid parameters");
  }
  // Dividing, because even 64 bits may not hold the product.
  const uint64_t lineSize = QTRXBytesPerLine(width, dataType);
  if (lineSize > dataSize / height) return refuseInit("data size is less than image size");
  return allocate(
      {dataType, dataType, dataSize, uint32_t(lineSize * height), width, height, lastBlock});
}

QTRXStatus QTRXImageBlock::allocate(const Layout& layout) {
  data_ = std::make_unique_for_overwrite<uint8_t[]>(layout.bufferSize);
  layout_ = layout;
  return QTRXStatus::SUCCESS;
}

void QTRXImageBlock::clear() {
  data_.reset();
  layout_ = {.dataType = NULL_DATA, .lastBlock = layout_.lastBlock};
}

void QTRXImageBlock::free() { *this = QTRXImageBlock(); }

QTRXStatus QTRXImageBlock::ConvertColorDataToRGBTriplets(QTRXImageBlock& block) {
  return block.convertToTriplets(RGB_TRIPLETS, "ConvertColorDataToRGBTriplets");
}

QTRXStatus QTRXImageBlock::ConvertColorDataToBGRTriplets(QTRXImageBlock& block) {
  return block.convertToTriplets(BGR_TRIPLETS, "ConvertColorDataToBGRTriplets");
}

QTRXStatus QTRXImageBlock::convertToTriplets(QTRXDataType order, const char* operation) {
  const QTRXDataType type = getDataType();
  if (type == UNDEFINED) {
    KF_SCAN_LOG(Info, "[WARNING] QTRXImageBlock::%ts: block size is not inited", operation);
    return QTRXStatus::INVALID_PARAMETER;
  }
  if (!QTRXIsColorType(type)) {
    KF_SCAN_LOG(Info, "[WARNING] QTRXImageBlock::%ts: block type (%ts) is not color", operation,
                QTRXDataTypeToText(type));
    return QTRXStatus::INVALID_PARAMETER;
  }

  const std::span lines(getData(), getDataSize());
  if (type == RGB_LINES) {
    interleavePlanes(lines, getWidth(), order);
  } else if (type != order) {
    swapOuterBytes(lines);
  }
  layout_.dataType = layout_.decodedType = order;
  return QTRXStatus::SUCCESS;
}

QTRXStatus QTRXImageBlock::Decompress(const QTRXImageBlock& in, QTRXImageBlock& out) {
  try {
    return DecompressOrThrow(in, out);
  } catch (const std::bad_alloc&) {
    out.free();
    return QTRXStatus::UNKNOWN_ERROR;
  }
}

QTRXStatus QTRXImageBlock::DecompressOrThrow(const QTRXImageBlock& in, QTRXImageBlock& out) {
  if (in.getDataType() == UNDEFINED) {
    KF_SCAN_LOG(Info, "[WARNING] QTRXImageBlock::Decompress: block size is not inited");
    return QTRXStatus::INVALID_PARAMETER;
  }
  if (!QTRXIsCompressedType(in.getDataType())) return QTRXStatus::SUCCESS;

  const auto converter = converterFor(in.getDataType());
  if (!converter) {
    KF_SCAN_LOG(Error, "[WARNING] QTRXImageBlock::Decompress: cannont create convertor");
    throw std::bad_alloc();
  }
  return decodeBlock(*converter, in, out);
}

}  // namespace KelvaneFramework::QTRXSDK
