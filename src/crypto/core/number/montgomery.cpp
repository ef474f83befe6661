/*
 * Replaces division by n with additions of multiples of n that clear the low limbs.
 * PAXE_BN_MontSetup prepares the constants for one modulus, and both PAXE_BN_MontMul and
 * PAXE_BN_MontReduce finish in reduce(). PAXE_BN_ModExp brings its base into the form x · R, does
 * all its multiplying there and takes R out at the end.
 */
#include "crypto/core/number/montgomery.h"

#include "crypto/core/number/calculator.h"

namespace crypto {
namespace {

// Newton's iteration doubles the correct low bits, and an odd number is its own inverse modulo 8.
constexpr Limb inverseOfLimb(Limb odd) {
  Limb inverse = odd;
  // Four rounds take the correct bits from 3 to 6, 12, 24 and 48, which covers the limb. For 3 the
  // first round gives 3 · (2 - 9) = -21, and 3 · -21 = -63 is 1 modulo 64.
  for (size_t correct = 3; correct < kLimbBits; correct *= 2) inverse *= 2 - odd * inverse;
  return inverse;
}

// The limbs that the reduction of a value of `length` limbs works in.
size_t roomFor(size_t length, const PAXE_MontCtx& context) {
  // The limb on top takes the carries of the additions in reduce().
  return std::max(length, 2 * context.N.length()) + 1;
}

Error reduce(PAXE_BigNum& r, Limbs t, const PAXE_MontCtx& context) {
  const LimbView n = context.N.magnitude();
  // n0prime is -1/n modulo a limb, so each pass turns limb i into zero. Once the low limbs are all
  // zero, dropping them divides by R exactly.
  for (size_t i = 0; i < n.size(); ++i) limbs::add(t.subspan(i), n, t[i] * context.n0prime);
  const Limbs result = t.subspan(n.size());
  // With t below n · R the quotient is below 2n, so one subtraction is enough.
  if (limbs::compare(result, n) >= 0) limbs::subtract(result, n);
  return r.assign(result);
}

}  // namespace

Error PAXE_BN_MontSetup(PAXE_MontCtx& context, const PAXE_BigNum& n) {
  if (n.isZero()) return PAXE_ERR_INVALID;
  if (!n.isOdd()) return PAXE_ERR_NO_INVERSE;
  // The constants depend on n alone, so a context that already holds this n is kept.
  if (context.N == n) return PAXE_OK;

  Calculator calc;
  const PAXE_BigNum r = calc.shiftLeft(PAXE_BN_ONE, n.length() * kLimbBits);
  const PAXE_BigNum reduced = calc.mod(r, n);
  const PAXE_BigNum r2 = calc.modMultiply(reduced, reduced, n);
  if (!calc.error()) context = {n, r2, 0 - inverseOfLimb(n.magnitude()[0])};
  return calc.error();
}

Error PAXE_BN_MontReduce(PAXE_BigNum& r, const PAXE_BigNum& t, const PAXE_MontCtx& context) {
  Scratch value(roomFor(t.length(), context), t.magnitude());
  return reduce(r, value.limbs(), context);
}

Error PAXE_BN_MontMul(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                      const PAXE_MontCtx& context) {
  Scratch product(roomFor(a.length() + b.length(), context));
  limbs::multiply(product.limbs(), a.magnitude(), b.magnitude());
  return reduce(r, product.limbs(), context);
}

Error PAXE_BN_ModExp(PAXE_BigNum& r, const PAXE_BigNum& base, const PAXE_BigNum& exponent,
                     const PAXE_BigNum& n) {
  PAXE_MontCtx context;
  if (const Error error = PAXE_BN_MontSetup(context, n)) return error;

  Calculator calc;
  PAXE_BigNum factor, power;
  // base · R² / R is base · R, and the next line likewise makes R, which stands for 1.
  calc.note(PAXE_BN_MontMul(factor, calc.mod(base, n), context.R2, context));
  calc.note(PAXE_BN_MontReduce(power, context.R2, context));
  // Squares for every bit from the top and multiplies for the set ones. Exponent 5, binary 101,
  // gives b, b², then b⁴ · b. A zero exponent leaves the 1.
  for (size_t i = PAXE_BN_BitLength(exponent); i-- > 0;) {
    calc.note(PAXE_BN_MontMul(power, power, power, context));
    if (exponent.bit(i)) calc.note(PAXE_BN_MontMul(power, power, factor, context));
  }
  return calc.error() ? calc.error() : PAXE_BN_MontReduce(r, power, context);
}

}  // namespace crypto
