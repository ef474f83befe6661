// The replies that hold little more than a header.
#pragma once

#include <cstdint>
#include <span>

#include "scan/protocol/frame.h"
#include "scan/protocol/requests.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// Announces the block that READ IMAGE will fetch.
class QTRXReadReply : public QTRXReply {
 public:
  static constexpr uint32_t kLargestBlock = 0x40000000;
  static constexpr uint32_t kLargestEmptyBlock = 16;  // up to this size a block holds no image

  QTRXReadReply() : QTRXReply({kShort.size, kShort.headerSize, kState}) {}

  uint32_t blockSize() const { return get(kBlockSize); }
  uint16_t verticalSize() const { return get(kVerticalSize); }
  uint16_t horizontalSize() const { return get(kHorizontalSize); }  // bytes in black and white
  bool isLastBlock() const { return messageCode() != QTRXMessageCode::LINK_BLOCK; }

 private:
  static constexpr Field<uint32_t> kBlockSize{4};
  static constexpr Field<uint16_t> kVerticalSize{8};
  static constexpr Field<uint16_t> kHorizontalSize{10};
  static constexpr Field<uint16_t> kState{12};
};

class QTRXExchangeKeyReply : public QTRXReply {
 public:
  QTRXExchangeKeyReply() : QTRXReply(kLong) {}

  std::span<const uint8_t> publicKey() const {
    return bytes().subspan(kKeyAt, QTRXExchangeKeyRequest::kKeySize);
  }

 private:
  static constexpr size_t kKeyAt = 10;
};

// What the device answers to a login.
enum class QTRXAuthResult : uint8_t {
  SUCCESS = 0,
  INVALID_ID = 1,
  INVALID_PASSWORD = 2,
  NO_PERMISSION = 3,
  INSUFFICIENT_QUOTA = 4,
  AUTHENTICATION_ERROR = 255,
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
