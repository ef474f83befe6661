#pragma once

#include <algorithm>
#include <cstdint>

namespace KelvaneFramework::QTRXSDK {

// A length in inches with two decimals. The wire has a finer measure too: units of 1/1200 inch.
struct QTRXInches {
  static constexpr uint32_t kUnitsPerInch = 1200;
  static constexpr uint32_t kUnitsPerHundredth = kUnitsPerInch / 100;

  // Rounds to the nearest hundredth. A length that does not fit becomes the longest that does.
  static constexpr QTRXInches fromUnits(uint32_t units) {
    units = std::min(units, QTRXInches{UINT8_MAX, 99}.units());
    return {uint8_t(units / kUnitsPerInch),
            uint8_t((units % kUnitsPerInch + kUnitsPerHundredth / 2) / kUnitsPerHundredth)};
  }

  constexpr uint32_t units() const {
    return whole * kUnitsPerInch + hundredths * kUnitsPerHundredth;
  }

  // Rounds to the nearest pixel.
  constexpr uint32_t pixels(uint32_t dotsPerInch) const {
    return uint32_t((uint64_t{dotsPerInch} * units() + kUnitsPerInch / 2) / kUnitsPerInch);
  }

  bool operator==(const QTRXInches&) const = default;

  uint8_t whole = 0;
  uint8_t hundredths = 0;  // up to 100: rounding does not carry into the whole inches
};

}  // namespace KelvaneFramework::QTRXSDK
