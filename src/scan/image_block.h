#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "scan/data_type.h"
#include "scan/status.h"

namespace KelvaneFramework::QTRXSDK {

// A band of lines of one page, raw or compressed. One thread at a time uses a block; different
// blocks share nothing.
//
//   free (UNDEFINED) --init--> NULL_DATA, raw or compressed --free--> free
class QTRXImageBlock {
 public:
  QTRXImageBlock() = default;

  // The block that is moved from is left free.
  QTRXImageBlock(QTRXImageBlock&& other) noexcept;
  QTRXImageBlock& operator=(QTRXImageBlock&& other) noexcept;

  // Gives a free block `dataSize` bytes. They are not cleared: the caller fills all of them.
  //   NULL_DATA    size, width and height are 0
  //   raw          none of the three is 0, and the lines fit into the size
  //   compressed   width and height are 0, and `decodedType` is the raw type that it decodes to
  // Anything else is INVALID_PARAMETER and leaves the block as it was, except that a refused
  // NULL_DATA block has that type. Throws std::bad_alloc.
  QTRXStatus init(QTRXDataType dataType, uint32_t dataSize, uint32_t width, uint32_t height,
                  bool lastBlock, QTRXDataType decodedType = QTRXDataType::UNDEFINED);

  // Releases the data. The block becomes NULL_DATA and keeps its last-block flag.
  void clear();

  // Makes the block ready for init.
  void free();

  // Null when there are no bytes.
  uint8_t* getData() { return data_.get(); }
  const uint8_t* getData() const { return data_.get(); }

  // All the bytes that init was asked for. In a raw block there may be more than its lines take.
  std::span<uint8_t> getBuffer() { return {data_.get(), layout_.bufferSize}; }

  // The bytes that count: the lines of a raw block, the stream of a compressed one.
  uint32_t getDataSize() const { return layout_.dataSize; }

  // 0 unless the block is raw.
  uint32_t getWidth() const { return layout_.width; }
  uint32_t getHeight() const { return layout_.height; }
  uint32_t getBytesPerLine() const { return uint32_t(QTRXBytesPerLine(getWidth(), getDataType())); }

  bool isLastBlock() const { return layout_.lastBlock; }  // of its page
  QTRXDataType getDataType() const { return layout_.dataType; }
  QTRXDataType getDecodedType() const { return layout_.decodedType; }

  // In place. INVALID_PARAMETER unless the block is raw colour. Throw std::bad_alloc.
  static QTRXStatus ConvertColorDataToRGBTriplets(QTRXImageBlock& block);
  static QTRXStatus ConvertColorDataToBGRTriplets(QTRXImageBlock& block);

  // Decodes a compressed block into the free block `out`, which gets its decoded type and its
  // last-block flag. A block that is not compressed is SUCCESS and leaves `out` alone. A bad stream
  // or a lack of memory is UNKNOWN_ERROR, and an image that init refuses is INVALID_PARAMETER.
  static QTRXStatus Decompress(const QTRXImageBlock& in, QTRXImageBlock& out);

  // For a caller that tells the two apart: a lack of memory throws std::bad_alloc instead.
  static QTRXStatus DecompressOrThrow(const QTRXImageBlock& in, QTRXImageBlock& out);

 private:
  struct Layout {
    QTRXDataType dataType = QTRXDataType::UNDEFINED;
    QTRXDataType decodedType = QTRXDataType::UNDEFINED;
    uint32_t bufferSize = 0;
    uint32_t dataSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool lastBlock = false;
  };

  QTRXStatus allocate(const Layout& layout);
  QTRXStatus convertToTriplets(QTRXDataType order, const char* operation);

  std::unique_ptr<uint8_t[]> data_;
  Layout layout_;
};

}  // namespace KelvaneFramework::QTRXSDK
