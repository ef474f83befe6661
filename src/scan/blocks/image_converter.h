// The decoders behind QTRXImageBlock::Decompress, one for each compressed type.
#pragma once

#include <cstdint>
#include <span>

namespace KelvaneFramework::QTRXSDK::Inner {

struct [[nodiscard]] DecodedImage {
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;

  uint64_t size = 0;  // in bytes; 0 or kUnknown for a stream that cannot be decoded
  uint32_t width = 0;
  uint32_t height = 0;
};

class IQTRXImageConverter {
 public:
  virtual ~IQTRXImageConverter() = default;

  // Without an output it only reads the stream's header. With one of the size that it then
  // returns, it has written every byte of it.
  virtual DecodedImage decode(std::span<const uint8_t> input, std::span<uint8_t> output) = 0;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
