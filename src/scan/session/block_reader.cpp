#include "scan/session/block_reader.h"

#include <algorithm>
#include <utility>

#include "scan/log.h"
#include "scan/names.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using enum QTRXStatus;
using enum QTRXDataType;

constexpr const char* kOutputTypeNames[] = {"COLOR_TO_BGR", "COLOR_TO_RGB", "DECRYPTED_RAW_DATA"};

QTRXDataType pixelTypeOf(QTRXImageMode mode) {
  switch (mode) {
    case QTRXImageMode::LINEART:
    case QTRXImageMode::HALF_TONE:
      return BW_BITS;
    case QTRXImageMode::GRAY:
      return GRAY_BYTES;
    case QTRXImageMode::RGB:
      return RGB_TRIPLETS;
  }
  return UNDEFINED;
}

void logStep(const char* step) { KF_SCAN_LOG(Info, "QTRX: GET IMAGE BLOCK: %ts", step); }

}  // namespace

QTRXStatus BlockReader::next(QTRXOutputType outputType, QTRXImageBlock& block) {
  QTRXReadReply reply;
  if (const QTRXStatus status = protocol_.read(reply); status != SUCCESS) return status;
  logStep("READ SUCCESS");
  if (reply.blockSize() == 0) {
    KF_SCAN_LOG(Error, "[ERROR]: QTRXSession::getImageBlock: READ: image size is 0");
    return UNKNOWN_ERROR;
  }

  // The caller never sees a block that is only partly filled.
  block.free();
  QTRXImageBlock fetched;
  const QTRXStatus status = fetch(describe(reply), outputType, fetched);
  if (status == SUCCESS) block = std::move(fetched);
  return status;
}

BlockReader::Announcement BlockReader::describe(const QTRXReadReply& reply) const {
  const QTRXDataType pixels = pixelTypeOf(format_.imageMode);
  Announcement announced = {
      .decodedType = pixels, .size = reply.blockSize(), .lastBlock = reply.isLastBlock()};
  switch (format_.compression) {
    case QTRXCompression::JBIG:
      announced.dataType = JBIG_DATA;
      break;
    case QTRXCompression::JPEG_LOSSLESS:
    case QTRXCompression::JPEG_LOSSY:
      announced.dataType = JPEG_DATA;
      break;
    case QTRXCompression::NO_COMPRESS:
      announced.dataType = pixels == RGB_TRIPLETS && format_.colorInPlanes ? RGB_LINES : pixels;
      announced.width = reply.horizontalSize() * (pixels == BW_BITS ? 8 : 1);
      announced.height = reply.verticalSize();
      break;
    default:
      break;
  }
  return announced;
}

QTRXStatus BlockReader::fetch(const Announcement& announced, QTRXOutputType outputType,
                              QTRXImageBlock& block) {
  logStep("READ IMAGE - start");
  const bool asReceived = outputType == QTRXOutputType::DECRYPTED_RAW_DATA;
  if (outputType > QTRXOutputType::DECRYPTED_RAW_DATA) {
    KF_LOG(kLogScanBlocks, Error,
           "[ERROR]: QTRXSession::getImageBlock: READ: wrong output type (%ts)",
           nameOf(outputType, kOutputTypeNames));
    return discard(announced.size, INVALID_PARAMETER);
  }
  if (!asReceived && announced.dataType == UNDEFINED) {
    KF_LOG(kLogScanBlocks, Error,
           "[ERROR]: QTRXSession::getImageBlock: READ: wrong image block data_type (%ts)",
           QTRXDataTypeToText(announced.dataType));
    return discard(announced.size, UNKNOWN_ERROR);
  }

  QTRXStatus status = readImageBlock(announced, block);
  logStep("READ IMAGE - end");
  if (status != SUCCESS || asReceived) return status;
  if (QTRXIsCompressedType(block.getDataType())) status = decompress(block);
  if (status == SUCCESS && QTRXIsColorType(block.getDataType())) {
    status = convertColor(outputType, block);
  }
  return status;
}

QTRXStatus BlockReader::readImageBlock(const Announcement& announced, QTRXImageBlock& block) {
  if (announced.size <= QTRXReadReply::kLargestEmptyBlock) {
    return discard(announced.size, announced.initEmpty(block));
  }
  if (format_.key) return readEncrypted(announced, block);
  const QTRXStatus status = announced.init(block, announced.size);
  return status == SUCCESS ? protocol_.readImage(block.getBuffer())
                           : discard(announced.size, status);
}

QTRXStatus BlockReader::readEncrypted(const Announcement& announced, QTRXImageBlock& block) {
  const std::span<uint8_t> received = scratch(announced.size);
  // Whatever follows the last whole cipher block is the device's framing.
  const uint32_t encryptedSize = announced.size - announced.size % CrALSDK::kCipherBlockSize;
  QTRXStatus status = protocol_.readImage(received);
  if (status == SUCCESS) status = protocol_.callUserCallback();
  if (status == SUCCESS) status = announced.init(block, format_.key->decryptedSize(encryptedSize));
  if (status != SUCCESS) return status;

  uint32_t plainSize = 0;
  const auto result =
      format_.key->symmetricDecrypt(received.first(encryptedSize), block.getBuffer(), plainSize);
  if (result != CrALSDK::SCrALResult::SUCCESS) {
    KF_SCAN_LOG(Error, "Cannot decrypt block, [%ts]", SCrALResultToText(result));
    return SECURITY_ERROR;
  }
  if (plainSize <= QTRXReadReply::kLargestEmptyBlock) {
    block.free();
    return announced.initEmpty(block);
  }
  std::ranges::fill(block.getBuffer().subspan(plainSize), 0);
  return SUCCESS;
}

QTRXStatus BlockReader::discard(uint32_t size, QTRXStatus outcome) {
  const QTRXStatus status = protocol_.readImage(scratch(size));
  return status == SUCCESS ? outcome : status;
}

QTRXStatus BlockReader::decompress(QTRXImageBlock& block) {
  if (protocol_.callUserCallback() != SUCCESS) return CANCEL;
  logStep("DECOMRESSION - start");
  const QTRXImageBlock compressed = std::exchange(block, {});
  const QTRXStatus status = QTRXImageBlock::Decompress(compressed, block);
  logStep("DECOMRESSION - end");
  return status;
}

QTRXStatus BlockReader::convertColor(QTRXOutputType outputType, QTRXImageBlock& block) {
  if (protocol_.callUserCallback() != SUCCESS) return CANCEL;
  logStep("CONVERSION - start");
  const QTRXStatus status = outputType == QTRXOutputType::COLOR_TO_BGR
                                ? QTRXImageBlock::ConvertColorDataToBGRTriplets(block)
                                : QTRXImageBlock::ConvertColorDataToRGBTriplets(block);
  logStep("CONVERSION - end");
  return status;
}

std::span<uint8_t> BlockReader::scratch(uint32_t size) {
  if (size > scratchSize_) {
    scratch_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    scratchSize_ = size;
  }
  return {scratch_.get(), size};
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
