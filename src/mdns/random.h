// Random numbers for jitter, renaming and message ids. They are weak, and their state is
// process-wide and unguarded.
#pragma once

#include <cstdint>

namespace mdns {

// From 0 to `maximum`, inclusive.
uint32_t mDNSRandomUpTo(uint32_t maximum);

// Without this, the first number seeds the generator from the time of day.
void seedRandom(uint32_t seed);

}  // namespace mdns
