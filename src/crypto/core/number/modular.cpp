/*
 * Works modulo m by forming the full result first and then dividing it down. Sums and differences
 * go through PAXE_BN_Mod, while a product is divided in its own Scratch. Intermediate results stay
 * in locals, so r may be one of the operands a and b. The inverse and the gcd are both Euclid's
 * algorithm.
 */
#include "crypto/core/number/modular.h"

#include <utility>

#include "crypto/core/number/calculator.h"

namespace crypto {

Error PAXE_BN_Mod(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& m) {
  // Skips the division for an operand that is already reduced. A zero m never gets this way out,
  // since no magnitude is below zero, and so reaches PAXE_BN_Div.
  if (PAXE_BN_CompareAbs(a, m) < 0) return PAXE_BN_Copy(r, a);
  return PAXE_BN_Div(nullptr, &r, a, m);
}

Error PAXE_BN_ModAdd(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                     const PAXE_BigNum& m) {
  PAXE_BigNum sum;
  if (const Error error = PAXE_BN_Add(sum, a, b)) return error;
  return PAXE_BN_Mod(r, sum, m);
}

Error PAXE_BN_ModSub(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                     const PAXE_BigNum& m) {
  PAXE_BigNum difference;
  if (const Error error = PAXE_BN_Sub(difference, a, b)) return error;
  if (const Error error = PAXE_BN_Mod(difference, difference, m)) return error;
  // The remainder keeps the sign of the difference. For 3 - 5 modulo 7 it is -2, and adding m
  // gives 5.
  return difference.isNegative() ? PAXE_BN_Add(r, difference, m) : PAXE_BN_Copy(r, difference);
}

Error PAXE_BN_ModMul(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& b,
                     const PAXE_BigNum& m) {
  if (m.isZero()) return PAXE_ERR_INVALID;
  // The extra limb is the spare zero on top that limbs::divide needs.
  Scratch product(a.length() + b.length() + 1);
  limbs::multiply(product.limbs(), a.magnitude(), b.magnitude());
  limbs::divide(product.limbs(), m.magnitude());
  return r.assign(product.limbs(), a.isNegative() != b.isNegative());
}

Error PAXE_BN_ModInverse(PAXE_BigNum& r, const PAXE_BigNum& a, const PAXE_BigNum& m) {
  if (a.isNegative()) return PAXE_ERR_NEGATIVE;

  // Euclid's algorithm, where each remainder is its cofactor times a, modulo m.
  Calculator calc;
  // For a = 3 and m = 7 the remainders run 7, 3, 1 and the cofactors 0, 1, -2. The last one is
  // negative, so the answer is -2 + 7 = 5, and 3 · 5 = 15 is 1 modulo 7.
  PAXE_BigNum previous, previousCofactor;
  calc.note(PAXE_BN_Copy(previous, m));
  PAXE_BigNum remainder = calc.mod(a, m);
  PAXE_BigNum cofactor = PAXE_BN_ONE;
  for (PAXE_BigNum quotient; remainder > PAXE_BN_ONE && !calc.error();) {
    calc.note(PAXE_BN_Div(&quotient, &previous, previous, remainder));
    std::swap(previous, remainder);
    previousCofactor =
        std::exchange(cofactor, calc.subtract(previousCofactor, calc.multiply(quotient, cofactor)));
  }
  if (calc.error()) return calc.error();
  // Skipping 1 and ending at zero means that a and m share a factor. A modulus of 1 ends here too.
  if (remainder.isZero()) {
    PAXE_BN_Clear(r);
    return PAXE_ERR_NO_INVERSE;
  }
  return cofactor.isNegative() ? PAXE_BN_Add(r, cofactor, m) : PAXE_BN_Copy(r, cofactor);
}

Error PAXE_BN_Gcd(const PAXE_BigNum& a, const PAXE_BigNum& b) {
  PAXE_BigNum larger = a, smaller = b;
  while (!smaller.isZero()) {
    if (const Error error = PAXE_BN_Mod(larger, larger, smaller)) return error;
    std::swap(larger, smaller);
  }
  return PAXE_BN_CompareAbs(larger, PAXE_BN_ONE) == 0 ? PAXE_OK : PAXE_ERR_FAILED;
}

}  // namespace crypto
