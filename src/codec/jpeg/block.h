// The 8 x 8 coefficients of one block, in the order that suits the inverse DCT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace codec::jpeg {

inline constexpr size_t kBlockSide = 8;
inline constexpr size_t kBlockSize = kBlockSide * kBlockSide;

using Block = std::array<int16_t, kBlockSize>;

// Rows that meet in the transform's first butterflies are interleaved: 0 with 4, 2 with 6, 1 with 7
// and 3 with 5. One multiply-and-add instruction then serves a pair without any shuffling.
constexpr size_t blockIndex(size_t row, size_t column) {
  constexpr size_t kRowStart[kBlockSide] = {0, 32, 16, 48, 1, 49, 17, 33};
  return kRowStart[row] + 2 * column;
}

// Where each coefficient belongs, in the order in which a stream sends them.
inline constexpr auto kZigzag = [] {
  std::array<uint8_t, kBlockSize> order{};
  size_t count = 0;
  for (size_t diagonal = 0; count < kBlockSize; ++diagonal) {
    for (size_t i = 0; i <= diagonal; ++i) {
      const size_t row = diagonal % 2 == 1 ? i : diagonal - i;
      const size_t column = diagonal - row;
      if (row < kBlockSide && column < kBlockSide) {
        order[count++] = uint8_t(blockIndex(row, column));
      }
    }
  }
  return order;
}();

}  // namespace codec::jpeg
