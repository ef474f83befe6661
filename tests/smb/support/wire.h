// The few pieces that tests write SMB messages with.
#pragma once

#include <initializer_list>
#include <string_view>

#include "primitives/byte_order.h"
#include "support/bytes.h"

namespace test {

inline Bytes le16(size_t value) { return {uint8_t(value), uint8_t(value >> 8)}; }

inline Bytes le32(uint64_t value) {
  return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline Bytes ucs2(std::u16string_view text) {
  Bytes units;
  for (const char16_t unit : text) units = join({units, le16(unit)});
  return units;
}

// These throw when the bytes are not all there.
inline Bytes slice(const Bytes& bytes, size_t offset, size_t count) {
  Bytes part(count);
  for (size_t i = 0; i < count; ++i) part[i] = bytes.at(offset + i);
  return part;
}

inline uint16_t le16At(const Bytes& bytes, size_t offset) {
  return primitives::loadLittle<uint16_t>(slice(bytes, offset, 2).data());
}

inline uint32_t le32At(const Bytes& bytes, size_t offset) {
  return primitives::loadLittle<uint32_t>(slice(bytes, offset, 4).data());
}

}  // namespace test
