#pragma once

#include <cstdint>

namespace simulator {

// The protocol has four ways to say a resolution.
struct Resolution {
  unsigned dpi;
  uint32_t inquiryBit;
  uint16_t extendedInquiryBit;  // 0: none
  uint8_t extendedInquiryCode;  // 0: none
  uint8_t windowCode;
};

inline constexpr Resolution kResolutions[] = {
    {75, 0x00001, 0x001, 1, 0},   {100, 0x01000, 0x002, 2, 10},  {150, 0x00002, 0x004, 3, 2},
    {200, 0x00010, 0x008, 4, 9},  {300, 0x00020, 0x010, 5, 5},   {600, 0x00100, 0x040, 7, 7},
    {1200, 0x00800, 0x080, 8, 8}, {2400, 0x08000, 0x100, 9, 11}, {4800, 0x20000, 0x200, 10, 12},
    {9600, 0x80000, 0, 0, 13},
};

// The one whose `column` holds `value`; all zero when there is none.
template <typename T>
constexpr Resolution resolutionWith(T Resolution::*column, uint32_t value) {
  for (const Resolution& resolution : kResolutions) {
    if (resolution.*column == value) return resolution;
  }
  return {};
}

}  // namespace simulator
