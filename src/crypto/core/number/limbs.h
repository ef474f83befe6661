// Arithmetic on bare magnitudes: runs of 32-bit limbs, the least significant first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "primitives/wipe.h"

namespace crypto {

using Limb = uint32_t;
using Limbs = std::span<Limb>;
using LimbView = std::span<const Limb>;

inline constexpr size_t kLimbBits = 32;

// Room for the product of two numbers of the largest RSA modulus, 3072 bits.
inline constexpr size_t kMaxLimbs = 2 * 3072 / kLimbBits + 1;

// Where a result is formed before anybody knows whether it fits its destination.
class Scratch {
 public:
  static constexpr size_t kCapacity = 2 * kMaxLimbs + 1;

  // `size` limbs that hold `value`.
  explicit Scratch(size_t size, LimbView value = {}) : limbs_(Limbs(storage_).first(size)) {
    std::fill(std::ranges::copy(value, limbs_.begin()).out, limbs_.end(), 0);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { primitives::wipe(limbs_.data(), limbs_.size_bytes()); }

  Limbs limbs() { return limbs_; }

 private:
  Limb storage_[kCapacity];
  Limbs limbs_;
};

namespace limbs {

// Without leading zero limbs.
constexpr LimbView trimmed(LimbView a) {
  while (!a.empty() && a.back() == 0) a = a.first(a.size() - 1);
  return a;
}

// -1, 0 or 1. The lengths may differ.
int compare(LimbView a, LimbView b);

// By less than a limb. Bits that leave `a` are lost.
void shiftLeft(Limbs a, size_t bits);
void shiftRight(Limbs a, size_t bits);

// a ± b · factor, where b is no longer than a. Both say whether the result wrapped round.
bool add(Limbs a, LimbView b, Limb factor = 1);
bool subtract(Limbs a, LimbView b, Limb factor = 1);

// `product` holds zeros, as many as a and b have limbs together.
void multiply(Limbs product, LimbView a, LimbView b);

// Leaves the remainder in `a`, which ends in a spare zero limb. `divisor` is trimmed and not zero.
// `quotient` is empty, or holds as many zeros as `a` has limbs.
void divide(Limbs a, LimbView divisor, Limbs quotient = {});

}  // namespace limbs
}  // namespace crypto
