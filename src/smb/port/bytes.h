/*
 * Converts between text and bytes without copying, and appends bytes or little-endian numbers to
 * vectors.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "primitives/byte_order.h"
#include "primitives/wiping_allocator.h"

namespace smb {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

using primitives::SecretBytes;

// The result only points at the text, which must outlive it.
inline ByteView bytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view textOf(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The text in a field: up to its first NUL, or all of it.
inline std::string_view textIn(std::span<const char> field) {
  const std::string_view all(field.data(), field.size());
  // Without a NUL, find gives npos, and substr then takes the whole field.
  return all.substr(0, all.find('\0'));
}

inline std::string_view textIn(ByteView field) {
  return textIn(std::span(reinterpret_cast<const char*>(field.data()), field.size()));
}

// `more` must not view `bytes` itself, since growth can move the storage.
template <typename Allocator>
void append(std::vector<uint8_t, Allocator>& bytes, ByteView more) {
  for (const uint8_t byte : more) bytes.push_back(byte);
}

// T cannot be deduced from the value, so the caller names the width: appendLittle<uint16_t>(bytes,
// 0x1234) adds 34 12.
template <std::unsigned_integral T>
void appendLittle(Bytes& bytes, std::type_identity_t<T> value) {
  uint8_t field[sizeof(T)];
  primitives::storeLittle<T>(field, value);
  append(bytes, field);
}

}  // namespace smb
