#include "crypto/core/public_key/ec_multiply.h"

#include <cstdlib>

namespace crypto {
namespace {

constexpr size_t kWindowBits = 4;

// One k·P of a sum, which hands in its additions while the sum is being doubled.
class Term {
 public:
  Error prepare(const PAXE_BigNum& k, const PAXE_ECPoint& point, CurveField& field) {
    oddMultiples_[0] = toJacobian(point, field);
    PAXE_ECPoint doubled = oddMultiples_[0];
    PAXE_EC_Double(doubled, field);
    for (size_t i = 1; i < oddMultiples_.size(); ++i) {
      oddMultiples_[i] = oddMultiples_[i - 1];
      // A multiple at infinity says so itself, and adds as nothing.
      static_cast<void>(PAXE_EC_Add(oddMultiples_[i], doubled, field));
    }
    return PAXE_EC_Recode(recoding_, k, kWindowBits);
  }

  size_t doublingCount() const { return recoding_.doublingCount; }

  // Is called before each doubling of the sum, and after the last.
  void addTo(PAXE_ECPoint& sum, size_t doublingsLeft, CurveField& field) {
    if (doublingsLeft > doublingCount()) return;
    while (next_ < recoding_.stepCount) {
      const int digit = recoding_.steps[next_++];
      if (digit == 0) return;
      PAXE_ECPoint multiple = oddMultiples_[size_t(std::abs(digit) / 2)];
      if (digit < 0) multiple.Y = field.subtract(PAXE_BN_ZERO, multiple.Y);
      PAXE_EC_PrepareAdd(sum, field);
      // A sum may pass through the point at infinity on its way, which it records itself.
      static_cast<void>(PAXE_EC_Add(sum, multiple, field));
      PAXE_EC_FinishAdd(sum, field);
    }
  }

 private:
  std::array<PAXE_ECPoint, 1 << (kWindowBits - 1)> oddMultiples_;
  Recoding recoding_;
  size_t next_ = 0;
};

// The terms share their doublings.
Error sumOf(std::span<Term> terms, PAXE_ECPoint& r, CurveField& field) {
  size_t doublings = 0;
  for (const Term& term : terms) doublings = std::max(doublings, term.doublingCount());

  PAXE_ECPoint sum = {.infinity = true};
  for (size_t left = doublings + 1; left-- > 0;) {
    for (Term& term : terms) term.addTo(sum, left, field);
    if (left > 0) PAXE_EC_DoubleModified(sum, field);
  }
  r = toAffine(sum, field);
  if (field.error()) return field.error();
  return r.infinity ? PAXE_ERR_INFINITY : PAXE_OK;
}

bool anyNegative(const PAXE_BigNum& k, const PAXE_ECPoint& point) {
  return k.isNegative() || point.X.isNegative() || point.Y.isNegative();
}

// digit · 2^position, with an odd digit.
struct Window {
  Limb digit;
  size_t position;
};

// The top bits of a magnitude that is not zero, rounded to the nearest.
Window topWindow(const PAXE_BigNum& k, size_t windowBits) {
  const size_t length = PAXE_BN_BitLength(k);
  Window window = {0, length - std::min(length, windowBits)};
  for (size_t i = length; i-- > window.position;) window.digit = window.digit << 1 | k.bit(i);
  if (window.position > 0 && k.bit(window.position - 1)) ++window.digit;
  for (; window.digit % 2 == 0; window.digit /= 2) ++window.position;
  return window;
}

}  // namespace

Error PAXE_EC_Recode(Recoding& recoding, const PAXE_BigNum& k, size_t windowBits) {
  if (k.isNegative()) return PAXE_ERR_INVALID;
  recoding = {};
  if (k.isZero()) return PAXE_OK;
  recoding.doublingCount = topWindow(k, windowBits).position;

  // The steps start as doublings. A window that was rounded up leaves a rest of the other sign.
  Calculator calc;
  size_t additions = 0;
  for (PAXE_BigNum rest = k; !rest.isZero(); ++additions) {
    if (recoding.doublingCount + additions >= recoding.steps.size()) return PAXE_ERR_CAPACITY;
    const auto [digit, position] = topWindow(rest, windowBits);
    const PAXE_BigNum value = calc.shiftLeft(PAXE_BigNum::of(digit), position);
    const bool subtracts = rest.isNegative();
    recoding.steps[recoding.doublingCount - position + additions] =
        int8_t(subtracts ? -int(digit) : int(digit));
    rest = subtracts ? calc.add(rest, value) : calc.subtract(rest, value);
  }
  recoding.stepCount = recoding.doublingCount + additions;
  return calc.error();
}

Error PAXE_EC_ScalarMul(const PAXE_ECContext& context, PAXE_ECPoint& r, const PAXE_ECPoint& p,
                        const PAXE_BigNum& k) {
  if (anyNegative(k, p)) return PAXE_ERR_INVALID;
  CurveField field(context.p, context.a);
  if (field.error()) return PAXE_ERR_FAILED;

  Term terms[1];
  if (const Error error = terms[0].prepare(k, p, field)) return error;
  return sumOf(terms, r, field);
}

Error PAXE_EC_DoubleScalarMul(const PAXE_ECContext& context, PAXE_ECPoint& r, const PAXE_BigNum& k1,
                              const PAXE_ECPoint& p1, const PAXE_BigNum& k2,
                              const PAXE_ECPoint& p2) {
  CurveField field(context.p, context.a);
  if (anyNegative(k1, p1) || anyNegative(k2, p2) || field.error()) return PAXE_ERR_FAILED;

  Term terms[2];
  if (const Error error = terms[0].prepare(k1, p1, field)) return error;
  if (const Error error = terms[1].prepare(k2, p2, field)) return error;
  return sumOf(terms, r, field);
}

}  // namespace crypto
