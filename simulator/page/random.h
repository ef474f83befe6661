#pragma once

#include <cstdint>

namespace simulator {

// Cheap numbers that are the same for the same seed on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15) {}

  // From 0 to limit - 1.
  uint32_t below(uint32_t limit) {
    state_ = state_ * 6364136223846793005 + 1442695040888963407;
    return static_cast<uint32_t>((state_ >> 32) * limit >> 32);
  }

  double between(double low, double high) {
    constexpr uint32_t kSteps = 1 << 16;
    return low + (high - low) * below(kSteps) / kSteps;
  }

 private:
  uint64_t state_;
};

}  // namespace simulator
