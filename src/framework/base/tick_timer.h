#pragma once

#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace KelvaneFramework {

// A stopwatch on a 32-bit count of milliseconds. Across the count's wrap it is one short.
class STickTimer {
 public:
  std::chrono::milliseconds elapsed() const {
    const uint32_t now = tickCount();
    return std::chrono::milliseconds(now >= start_ ? now - start_ : now - start_ - 1);
  }

  bool isExpired(std::chrono::milliseconds limit) const { return elapsed() >= limit; }

 private:
  static uint32_t tickCount() {
    return uint32_t(platform::now().time_since_epoch() / std::chrono::milliseconds(1));
  }

  uint32_t start_ = tickCount();
};

}  // namespace KelvaneFramework
