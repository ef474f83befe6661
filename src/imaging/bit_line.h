// Lines of 1-bit pixels. The first pixel of a byte is its highest bit.
#pragma once

#include <cstdint>

namespace imaging {

inline bool bitAt(const uint8_t* bits, uint64_t index) {
  return bits[index / 8] & (0x80 >> index % 8);
}

// Takes the bits of `value` that `mask` has, and keeps the others.
inline void mergeBits(uint8_t& byte, unsigned value, unsigned mask) {
  byte = static_cast<uint8_t>((byte & ~mask) | (value & mask));
}

inline void setBit(uint8_t* bits, uint64_t index, bool value) {
  mergeBits(bits[index / 8], value ? 0xFF : 0, 0x80 >> index % 8);
}

// The mask of a byte's first `count` pixels, 0 to 8.
constexpr uint8_t leadingBits(unsigned count) { return static_cast<uint8_t>(0xFF00 >> count); }

// Leaves the target's bits before and after them as they are.
void copyBits(const uint8_t* source, uint64_t sourceStart, uint8_t* target, uint64_t targetStart,
              uint64_t count);

// Writes each of `width` pixels 2^exponent times. Unused bits of the last byte take any value.
void widenBits(const uint8_t* source, uint32_t width, unsigned exponent, uint8_t* target);

}  // namespace imaging
