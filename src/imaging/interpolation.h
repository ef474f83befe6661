// Linear interpolation of 8-bit samples in steps of 1 / 2^exponent. Results are truncated, and no
// target overlaps a source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// The sample that lies `step` steps on the way from a to b.
constexpr uint8_t between(uint8_t a, uint8_t b, uint32_t step, unsigned exponent) {
  const uint64_t factor = uint64_t{1} << exponent;
  return static_cast<uint8_t>((a * (factor - step) + uint64_t{b} * step) >> exponent);
}

// The line that lies `step` steps on the way from top to bottom.
void blendLines(const uint8_t* top, const uint8_t* bottom, size_t size, uint32_t step,
                unsigned exponent, uint8_t* target);

// Makes 2^exponent pixels of each of `width`, at least one: itself and the steps towards the next.
// The last is repeated. A pixel has 1 or 3 channels.
void widenLine(const uint8_t* source, uint32_t width, unsigned channels, unsigned exponent,
               uint8_t* target);

}  // namespace imaging
