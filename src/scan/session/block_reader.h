#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "scan/cral/key.h"
#include "scan/image_block.h"
#include "scan/protocol/protocol.h"
#include "scan/session.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// What the blocks of a job hold.
struct BlockFormat {
  QTRXImageMode imageMode = QTRXImageMode::RGB;
  QTRXCompression compression = QTRXCompression::NO_COMPRESS;
  bool colorInPlanes = false;
  const CrALSDK::SCrALKey* key = nullptr;  // if they are encrypted
};

// Fetches the image blocks of one job. Plain data is read straight into its block, and encrypted
// data is decrypted into it.
class BlockReader {
 public:
  BlockReader(QTRXProtocol& protocol, const BlockFormat& format)
      : protocol_(protocol), format_(format) {}

  // A block that cannot be used is read all the same, so that the device stays in step. Throws
  // std::bad_alloc.
  QTRXStatus next(QTRXOutputType outputType, QTRXImageBlock& block);

 private:
  struct Announcement {
    QTRXDataType dataType = QTRXDataType::UNDEFINED;
    QTRXDataType decodedType = QTRXDataType::UNDEFINED;
    uint32_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool lastBlock = false;

    QTRXStatus init(QTRXImageBlock& block, uint32_t dataSize) const {
      return block.init(dataType, dataSize, width, height, lastBlock, decodedType);
    }
    QTRXStatus initEmpty(QTRXImageBlock& block) const {
      return block.init(QTRXDataType::NULL_DATA, 0, 0, 0, lastBlock);
    }
  };

  Announcement describe(const QTRXReadReply& reply) const;
  QTRXStatus fetch(const Announcement& announced, QTRXOutputType outputType, QTRXImageBlock& block);
  QTRXStatus readImageBlock(const Announcement& announced, QTRXImageBlock& block);
  QTRXStatus readEncrypted(const Announcement& announced, QTRXImageBlock& block);
  QTRXStatus discard(uint32_t size, QTRXStatus outcome);
  QTRXStatus decompress(QTRXImageBlock& block);
  QTRXStatus convertColor(QTRXOutputType outputType, QTRXImageBlock& block);
  std::span<uint8_t> scratch(uint32_t size);

  QTRXProtocol& protocol_;
  const BlockFormat format_;
  std::unique_ptr<uint8_t[]> scratch_;  // kept, since fresh memory costs more than decrypting does
  uint32_t scratchSize_ = 0;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
