/*
 * Computes an inverse DCT in 13-bit fixed point, columns first and rows second, and converts one
 * YCbCr triple to RGB in 16-bit fixed point. Both end in the same clamp to a byte.
 */
#include "codec/jpeg_model.h"

#include <algorithm>

namespace test {
namespace {

using Line = std::array<int64_t, 8>;

uint8_t clamped(int64_t value) { return uint8_t(std::clamp<int64_t>(value, 0, 255)); }

// The first pass keeps its products whole; the second drops 13 bits from each.
Line transform(const Line& x, int droppedBits) {
  const auto m = [&](int64_t factor, int64_t value) { return factor * value >> droppedBits; };
  const int64_t e0 = m(8192, x[0] + x[4]), e1 = m(8192, x[0] - x[4]);
  const int64_t a = m(4433, x[2]) - m(10703, x[6]), b = m(10703, x[2]) + m(4433, x[6]);
  const int64_t p = m(11363, x[1]) + m(2260, x[7]), q = m(2260, x[1]) - m(11363, x[7]);
  const int64_t u = m(9633, x[3]) + m(6436, x[5]), v = m(9633, x[5]) - m(6436, x[3]);
  // The second factor brings 13 more bits of its own, so they are dropped here in both passes,
  // whatever `droppedBits` is.
  const int64_t s1 = (p - u + q - v) * 5793 >> 13, s2 = (p - u - q + v) * 5793 >> 13;
  return {e0 + b + p + u, e1 + a + s1, e1 - a + s2, e0 - b + q + v,
          e0 - b - q - v, e1 - a - s2, e1 + a - s1, e0 + b - p - u};
}

}  // namespace

std::array<uint8_t, 64> modelInverseDct(const std::array<int, 64>& coefficients) {
  std::array<Line, 8> rows;
  for (size_t column = 0; column < 8; ++column) {
    Line line;
    for (size_t row = 0; row < 8; ++row) line[row] = coefficients[8 * row + column];
    line = transform(line, 0);
    for (size_t row = 0; row < 8; ++row) rows[row][column] = line[row];
  }
  std::array<uint8_t, 64> samples;
  auto sample = samples.begin();
  for (const Line& row : rows) {
    // Adds 128 for the level shift and a half for rounding, both scaled by 65536. A lone DC of 8
    // arrives as 65536 and gives 129.
    for (const int64_t y : transform(row, 13)) *sample++ = clamped((y + 0x808000) >> 16);
  }
  return samples;
}

std::array<uint8_t, 3> modelRgb(int y, int cb, int cr) {
  // The half rounds all three channels. With y = 100, cb = 128 and cr = 228, red is 240.
  const int luminance = y * 65536 + 32768;
  return {clamped((luminance + (cr - 128) * 91881) >> 16),
          clamped((luminance - (cb - 128) * 22554 - (cr - 128) * 46802) >> 16),
          clamped((luminance + (cb - 128) * 116130) >> 16)};
}

}  // namespace test
