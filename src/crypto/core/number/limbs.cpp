/*
 * Does the unsigned arithmetic beneath the big numbers, in place on spans of limbs with the lowest
 * first. Each step works in 64 bits and passes the upper half on as carry or borrow. multiply and
 * divide are built from add and subtract, whose factor handles one digit at a time.
 */
#include "crypto/core/number/limbs.h"

#include <bit>
#include <limits>

namespace crypto::limbs {
namespace {

constexpr uint64_t join(Limb high, Limb low) { return uint64_t{high} << kLimbBits | low; }

}  // namespace

int compare(LimbView a, LimbView b) {
  a = trimmed(a);
  b = trimmed(b);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

void shiftLeft(Limbs a, size_t bits) {
  // Runs from the top down, so the lower neighbour is still unshifted when its bits are borrowed.
  // A shift by 0 returns a[i] itself.
  for (size_t i = a.size(); i-- > 0;) {
    a[i] = Limb(join(a[i], i > 0 ? a[i - 1] : 0) >> (kLimbBits - bits));
  }
}

void shiftRight(Limbs a, size_t bits) {
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = Limb(join(i + 1 < a.size() ? a[i + 1] : 0, a[i]) >> bits);
  }
}

bool add(Limbs a, LimbView b, Limb factor) {
  uint64_t carry = 0;
  const auto addAt = [&](size_t i, uint64_t term) {
    // Cannot overflow with 32-bit limbs: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
    carry += a[i] + term;
    a[i] = Limb(carry);
    carry >>= kLimbBits;
  };
  for (size_t i = 0; i < b.size(); ++i) addAt(i, uint64_t{b[i]} * factor);
  for (size_t i = b.size(); i < a.size() && carry != 0; ++i) addAt(i, 0);
  return carry != 0;
}

bool subtract(Limbs a, LimbView b, Limb factor) {
  uint64_t borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (i < b.size()) borrow += uint64_t{b[i]} * factor;
    const auto low = Limb(borrow);
    borrow = (borrow >> kLimbBits) + (a[i] < low ? 1 : 0);
    a[i] -= low;
  }
  // A remaining borrow means that the result went below zero and a holds it wrapped round.
  return borrow != 0;
}

void multiply(Limbs product, LimbView a, LimbView b) {
  // Accumulates, so product must start as zero.
  for (size_t i = 0; i < b.size(); ++i) add(product.subspan(i), a, b[i]);
}

// Knuth's algorithm D. With the divisor's top bit set, an estimate is at most two too high.
void divide(Limbs a, LimbView divisor, Limbs quotient) {
  const size_t size = divisor.size();
  // Given a zero limb on top, a is then shorter than the divisor and already the remainder.
  if (a.size() <= size) return;

  const auto shift = size_t(std::countl_zero(divisor.back()));
  Scratch normalized(size, divisor);
  const Limbs d = normalized.limbs();
  shiftLeft(d, shift);
  shiftLeft(a, shift);

  for (size_t i = a.size() - size; i-- > 0;) {
    const Limbs window = a.subspan(i, size + 1);
    const uint64_t ratio = join(window[size], window[size - 1]) / d.back();
    auto estimate = Limb(std::min<uint64_t>(ratio, std::numeric_limits<Limb>::max()));
    for (bool negative = subtract(window, d, estimate); negative; --estimate) {
      // The carry out shows that the window is back above zero. In decimal, 412 by 59 estimates 41
      // / 5 = 8, and two additions correct it to 6, leaving 58.
      negative = !add(window, d);
    }
    if (!quotient.empty()) quotient[i] = estimate;
  }
  // Undoes the normalization, which scaled the remainder but not the quotient.
  shiftRight(a, shift);
}

}  // namespace crypto::limbs
