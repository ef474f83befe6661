// The samples that the JPEG decoder must give, computed plainly in 64 bits and from nothing of its.
#pragma once

#include <array>
#include <cstdint>

namespace test {

// Both row after row. The coefficients are dequantised.
std::array<uint8_t, 64> modelInverseDct(const std::array<int, 64>& coefficients);

std::array<uint8_t, 3> modelRgb(int y, int cb, int cr);

}  // namespace test
