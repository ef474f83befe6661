// The frames that go to a scanner and come back. docs/protocol.md draws them.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include "primitives/byte_order.h"

namespace KelvaneFramework::QTRXSDK::Inner {

enum class Opcode : uint8_t {
  Abort = 0x06,
  Inquiry = 0x12,
  ExtendedInquiry = 0x13,
  Reserve = 0x16,
  Release = 0x17,
  CheckStartEvent = 0x20,
  TimeoutProtocol = 0x22,
  SetWindow = 0x24,
  SetExtendedWindow = 0x25,
  Read = 0x28,
  ReadImage = 0x29,
  ObjectPosition = 0x31,
  ExchangePublicKey = 0x64,
  UserAuthentication = 0x66,
};

enum class QTRXProtocolStatus : uint8_t {
  GOOD = 0,
  CHECK_CONDITION = 2,
  CANCEL = 4,
  BUSY = 8,
  SCANNER_IN_USE = 9,
  NOT_SUPPORT = 255,
};

enum class QTRXMessageCode : uint8_t {
  NO_CODE = 0,
  INFO = 16,
  STATE = 32,
  PARAMS = 48,
  PARAMS_PREVIEW = 49,
  JPEG_HEADER_BLOCK = 112,
  LINK_BLOCK = 128,
  END_BLOCK = 129,
};

// The enumerator's name; empty for any other value.
const char* toText(QTRXProtocolStatus status);
const char* toText(QTRXMessageCode code);

// The bits of the state that comes with the message code STATE.
namespace ScannerState {
inline constexpr uint16_t kDone = 0x0001;
inline constexpr uint16_t kNoDocument = 0x0010;
inline constexpr uint16_t kDocumentJam = 0x0020;
inline constexpr uint16_t kCoverOpen = 0x0040;
inline constexpr uint16_t kWarmingUp = 0x0080;
inline constexpr uint16_t kLocked = 0x0100;
inline constexpr uint16_t kInvalidArea = 0x0200;
inline constexpr uint16_t kBusy = 0x0400;
inline constexpr uint16_t kSecurityError = 0x0800;
inline constexpr uint16_t kBanknote = 0x1000;
inline constexpr uint16_t kQuotaExceeded = 0x2000;
inline constexpr uint16_t kMeaningful = 0x3FFF;  // a state has at least one of these
}  // namespace ScannerState

// A big-endian number at a fixed place in a frame.
template <std::unsigned_integral T>
struct Field {
  size_t offset;
};

// Starts as zeros.
class Frame {
 public:
  static constexpr size_t kLongestSize = 255;
  static constexpr uint8_t kStartCode = 0xA8;

  std::span<uint8_t> bytes() { return std::span(bytes_).first(size_); }
  std::span<const uint8_t> bytes() const { return std::span(bytes_).first(size_); }

  template <typename T>
  T get(Field<T> field) const {
    return primitives::loadBig<T>(&bytes_[field.offset]);
  }

 protected:
  explicit Frame(size_t size) : size_(size) {}

  template <typename T>
  void set(Field<T> field, auto value) {
    primitives::storeBig<T>(&bytes_[field.offset], T(value));
  }

 private:
  std::array<uint8_t, kLongestSize> bytes_{};
  size_t size_;
};

class QTRXRequest : public Frame {
 public:
  // The opcode decides the size. All fields are zero.
  explicit QTRXRequest(Opcode opcode);
};

class QTRXReply : public Frame {
 public:
  struct Shape {
    size_t size;
    size_t headerSize;  // ends with the length field, and the message code follows it
    Field<uint16_t> state;
  };
  static constexpr Shape kShort = {32, 3, {4}};
  static constexpr Shape kLong = {kLongestSize, 6, {7}};

  explicit QTRXReply(const Shape& shape) : Frame(shape.size), shape_(shape) {}

  uint8_t startCode() const { return get(kStart); }
  QTRXProtocolStatus status() const { return QTRXProtocolStatus(get(kStatus)); }
  QTRXMessageCode messageCode() const { return QTRXMessageCode(get(messageField())); }
  uint16_t state() const { return get(shape_.state); }

  // What the length field holds, and what it should hold.
  uint32_t length() const { return hasLongHeader() ? get(kLongLength) : get(kShortLength); }
  uint32_t expectedLength() const { return uint32_t(shape_.size - shape_.headerSize); }

 private:
  static constexpr Field<uint8_t> kStart{0};
  static constexpr Field<uint8_t> kStatus{1};
  static constexpr Field<uint8_t> kShortLength{2};
  static constexpr Field<uint32_t> kLongLength{2};

  bool hasLongHeader() const { return shape_.headerSize == kLong.headerSize; }
  Field<uint8_t> messageField() const { return {shape_.headerSize}; }

  Shape shape_;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
