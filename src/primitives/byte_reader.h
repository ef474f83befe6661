#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "primitives/byte_order.h"

namespace primitives {

// Reads fields from bytes that a peer sent, big-endian unless the name says otherwise. A read past
// the end yields zero and latches failed(), so a parser checks once, when it is done.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t u8() { return read(loadBig<uint8_t>); }
  uint16_t u16() { return read(loadBig<uint16_t>); }
  uint32_t u32() { return read(loadBig<uint32_t>); }
  uint16_t u16le() { return read(loadLittle<uint16_t>); }
  uint32_t u32le() { return read(loadLittle<uint32_t>); }

  // The next `count` bytes, or none when there are fewer.
  std::span<const uint8_t> take(size_t count) {
    if (count > remaining()) {
      failed_ = true;
      position_ = bytes_.size();
      return {};
    }
    position_ += count;
    return bytes_.subspan(position_ - count, count);
  }
  void skip(size_t count) { take(count); }

  size_t position() const { return position_; }
  size_t remaining() const { return bytes_.size() - position_; }
  bool failed() const { return failed_; }

 private:
  template <typename T>
  T read(T (*load)(const uint8_t*)) {
    const auto field = take(sizeof(T));
    return field.empty() ? T{0} : load(field.data());
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace primitives
