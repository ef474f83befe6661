#include "mdns/random.h"

#include <optional>

#include "mdns/wall_clock.h"

namespace mdns {
namespace {

std::optional<uint32_t> state;

uint32_t step() { return *(state = *state * 21 + 1); }

}  // namespace

void seedRandom(uint32_t seed) {
  constexpr int kWarmUpSteps = 100;
  state = seed;
  for (int i = 0; i < kWarmUpSteps; ++i) step();
}

uint32_t mDNSRandomUpTo(uint32_t maximum) {
  uint32_t mask = 1;
  while (mask < maximum) mask = mask * 2 + 1;
  if (!state) seedRandom(uint32_t(mDNSPlatformUTC()));

  while (true) {
    const uint32_t drawn = step() & mask;
    if (drawn <= maximum) return drawn;
  }
}

}  // namespace mdns
