// The responder's time: a 32-bit count of ticks that starts at a random value and wraps.
#pragma once

#include <compare>
#include <cstdint>

namespace mdns {

using Ticks = int32_t;

constexpr Ticks TicksPerSecond = 1024;

// Wraps like a time, so that no count from the network can overflow it.
constexpr Ticks seconds(uint32_t count) { return Ticks(count * uint32_t{TicksPerSecond}); }

// Two times compare by their signed difference, which is right while they are less than 24 days
// apart. Zero means "not set" in the fields that can be unset.
class Time {
 public:
  constexpr Time() = default;
  constexpr explicit Time(uint32_t count) : count_(count) {}

  constexpr uint32_t count() const { return count_; }
  constexpr bool isSet() const { return count_ != 0; }
  constexpr Time nonZero() const { return isSet() ? *this : Time(1); }
  constexpr Time farFuture() const { return *this + kFarFuture; }

  constexpr Time operator+(int64_t span) const { return Time(count_ + uint32_t(span)); }
  constexpr Time operator-(int64_t span) const { return Time(count_ - uint32_t(span)); }
  constexpr Ticks operator-(Time other) const { return Ticks(count_ - other.count_); }

  constexpr bool operator==(const Time&) const = default;
  constexpr std::strong_ordering operator<=>(Time other) const { return *this - other <=> 0; }

 private:
  static constexpr Ticks kFarFuture = 0x78000000;

  uint32_t count_ = 0;
};

constexpr void pullForward(Time& timer, Time due) {
  if (timer > due) timer = due;
}

}  // namespace mdns
