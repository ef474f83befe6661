#pragma once

#include <cstddef>
#include <cstdint>

namespace codec::jbig {

inline constexpr uint8_t kEscape = 0xFF;
inline constexpr size_t kMarkerSize = 2;

// What may follow kEscape.
enum class Marker : uint8_t {
  Stuffing = 0x00,        // the escape was a byte of coded data
  StripeEnd = 0x02,       // SDNORM
  StripeEndReset = 0x03,  // SDRST
  Abort = 0x04,
  NewLength = 0x05,
  AdaptiveMove = 0x06,
  Comment = 0x07,
};

}  // namespace codec::jbig
