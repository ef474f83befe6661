// Numbers in wire byte order. The bytes need no alignment; the caller sees to it that they exist.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace primitives {

template <std::unsigned_integral T>
constexpr T loadBig(const uint8_t* bytes) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= T(T{bytes[i]} << 8 * (sizeof(T) - 1 - i));
  return value;
}

template <std::unsigned_integral T>
constexpr T loadLittle(const uint8_t* bytes) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= T(T{bytes[i]} << 8 * i);
  return value;
}

// The width is always written out, as in storeBig<uint16_t>(field, length).
template <std::unsigned_integral T>
constexpr void storeBig(uint8_t* bytes, std::type_identity_t<T> value) {
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(value >> 8 * (sizeof(T) - 1 - i));
}

template <std::unsigned_integral T>
constexpr void storeLittle(uint8_t* bytes, std::type_identity_t<T> value) {
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(value >> 8 * i);
}

}  // namespace primitives
