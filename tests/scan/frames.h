// Replies written out by hand, with nothing of the code that reads them.
#pragma once

#include <string_view>

#include "support/bytes.h"

namespace test {

inline constexpr uint8_t kGood = 0;
inline constexpr uint8_t kCheckCondition = 2;
inline constexpr uint8_t kCancel = 4;
inline constexpr uint8_t kBusy = 8;

inline constexpr uint8_t kNoCode = 0;
inline constexpr uint8_t kInfo = 16;
inline constexpr uint8_t kState = 32;
inline constexpr uint8_t kParams = 48;
inline constexpr uint8_t kLinkBlock = 128;
inline constexpr uint8_t kEndBlock = 129;

// A frame of `size` bytes that starts with `hex` and has zeros wherever nothing is put.
struct Wire : Bytes {
  Wire(size_t size, std::string_view hex) : Bytes(size) { put(0, hex); }

  Wire& put(size_t offset, const Bytes& bytes) {
    for (const uint8_t byte : bytes) at(offset++) = byte;
    return *this;
  }
  Wire& put(size_t offset, std::string_view hex) { return put(offset, fromHex(hex)); }
  Wire& put8(size_t offset, uint32_t value) { return put(offset, Bytes{uint8_t(value)}); }
  Wire& put16(size_t offset, uint32_t value) {
    return put8(offset, value >> 8).put8(offset + 1, value);
  }
  Wire& put32(size_t offset, uint32_t value) {
    return put16(offset, value >> 16).put16(offset + 2, value);
  }
};

inline Wire shortReply(uint8_t status = kGood, uint8_t code = kNoCode, uint16_t state = 0) {
  return Wire(32, "a8 00 1d").put8(1, status).put8(3, code).put16(4, state);
}

inline Wire longReply(uint8_t status = kGood, uint8_t code = kNoCode, uint16_t state = 0) {
  return Wire(255, "a8 00 000000f9").put8(1, status).put8(6, code).put16(7, state);
}

inline Wire readReply(uint8_t status, uint8_t code, uint16_t state) {
  return shortReply(status, code).put16(12, state);
}

inline Wire blockReply(uint8_t code, uint32_t size, uint16_t width = 0, uint16_t lines = 0) {
  return shortReply(kGood, code).put32(4, size).put16(8, lines).put16(10, width);
}

inline Wire windowReply(uint32_t width, uint32_t lines, uint8_t compression = 0) {
  return shortReply(kGood, kParams).put32(8, lines).put32(12, width).put8(17, compression);
}

// A flatbed of 8.5 by 11.7 inches with a feeder for 14 inches that holds paper. It has 75 to 600
// dots per inch, all colour modes, a start from the panel, and raw, JBIG and JPEG blocks.
inline Wire inquiryReply(uint8_t features = 0) {
  return Wire(70, "a8 00 43 10")
      .put(4, bytesOf("Kelvane  Model 7"))
      .put(36, "1133 46 2b 000027d8 000041a0 00 00 51 00 00 02 00 00 000041a0 000036d8 0207 1e 3c")
      .put8(68, features);
}

}  // namespace test
