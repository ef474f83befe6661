// The time of day in the responder's units. It may jump either way.
#pragma once

#include <chrono>
#include <cstdint>

#include "mdns/ticks.h"
#include "platform/clock.h"

namespace mdns {

// Seconds since 1970, the low 32 bits.
inline int32_t mDNSPlatformUTC() {
  using namespace std::chrono;
  return int32_t(floor<std::chrono::seconds>(platform::wallTime().time_since_epoch()).count());
}

inline Time mDNSPlatformRawTime() {
  using namespace std::chrono;
  using TickCount = duration<int64_t, std::ratio<1, TicksPerSecond>>;
  const auto time = floor<microseconds>(platform::wallTime().time_since_epoch());
  return Time(uint32_t(floor<TickCount>(time).count()));
}

}  // namespace mdns
