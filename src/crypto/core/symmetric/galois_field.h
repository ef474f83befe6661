// Arithmetic in GF(2⁸), from which the compiler works out the tables of AES, ARIA and SNOW 2.0.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace crypto {

struct GaloisField {
  unsigned polynomial;

  constexpr uint8_t multiply(uint8_t a, uint8_t b) const {
    unsigned product = 0;
    for (unsigned term = a; b != 0; b >>= 1) {
      if (b & 1) product ^= term;
      term = term << 1 ^ (term & 0x80 ? polynomial : 0);
    }
    return uint8_t(product);
  }

  constexpr uint8_t power(uint8_t base, unsigned exponent) const {
    uint8_t result = 1;
    for (; exponent != 0; exponent >>= 1, base = multiply(base, base)) {
      if (exponent & 1) result = multiply(result, base);
    }
    return result;
  }

  // Each of the four bytes of `factors` times `byte`.
  constexpr uint32_t scale(uint32_t factors, uint8_t byte) const {
    uint32_t products = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      products |= uint32_t{multiply(byte, uint8_t(factors >> shift))} << shift;
    }
    return products;
  }
};

inline constexpr GaloisField kAesField = {0x11b};

template <typename T>
using ByteTable = std::array<T, 256>;

constexpr auto tabulate(auto function) {
  ByteTable<decltype(function(uint8_t{}))> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) table[byte] = function(uint8_t(byte));
  return table;
}

constexpr ByteTable<uint8_t> inverseOf(const ByteTable<uint8_t>& box) {
  ByteTable<uint8_t> inverse{};
  for (unsigned byte = 0; byte < box.size(); ++byte) inverse[box[byte]] = uint8_t(byte);
  return inverse;
}

// The reciprocal, then an affine map (FIPS 197, 5.1.1).
inline constexpr auto kAesBox = tabulate([](uint8_t byte) {
  const uint8_t reciprocal = kAesField.power(byte, 254);
  uint8_t result = 0x63;
  for (int turn = 0; turn <= 4; ++turn) result ^= std::rotl(reciprocal, turn);
  return result;
});
inline constexpr auto kAesInverseBox = inverseOf(kAesBox);

}  // namespace crypto
