// Points of a curve over a prime field, and the steps that a multiplication is made of.
#pragma once

#include "crypto/core/number/calculator.h"

namespace crypto {

// Outside a multiplication a point is affine: only `infinity`, X and Y count. Inside it is Jacobian
// (x = X/Z², y = Y/Z³), in Montgomery form, and in one of two shapes:
//
//   for adding                 PAXE_EC_FinishAdd ->       for doubling
//   T1 = Z², T2 = Z³        <- PAXE_EC_PrepareAdd         Y is doubled, T1 = a·Z⁴
struct PAXE_ECPoint {
  bool infinity = false;
  PAXE_BigNum X, Y, Z, T1, T2;
};

// The field of a curve, on numbers in Montgomery form. It latches errors as a Calculator does.
class CurveField {
 public:
  using Number = PAXE_BigNum;
  using Operand = const PAXE_BigNum&;

  // `a` is the curve's coefficient.
  CurveField(Operand p, Operand a);

  Error error() const { return calc_.error(); }
  Operand a() const { return a_; }

  Number enter(Operand plain) { return multiply(calc_.mod(plain, p()), context_.R2); }
  Number leave(Operand x) { return calc_.run(PAXE_BN_MontReduce, x, context_); }

  Number add(Operand x, Operand y) { return calc_.modAdd(x, y, p()); }
  Number subtract(Operand x, Operand y) { return calc_.run(PAXE_BN_ModSub, x, y, p()); }
  Number multiply(Operand x, Operand y) { return calc_.run(PAXE_BN_MontMul, x, y, context_); }
  Number invert(Operand x) { return enter(calc_.modInverse(leave(x), p())); }
  Number square(Operand x) { return multiply(x, x); }
  Number twice(Operand x) { return add(x, x); }
  Number half(Operand x) { return calc_.shiftRight(x.isOdd() ? calc_.add(x, p()) : x, 1); }

 private:
  Operand p() const { return context_.N; }

  Calculator calc_;
  PAXE_MontCtx context_;
  Number a_;
};

// From affine to the shape for adding, and from the shape for doubling back to affine.
PAXE_ECPoint toJacobian(const PAXE_ECPoint& point, CurveField& field);
PAXE_ECPoint toAffine(const PAXE_ECPoint& point, CurveField& field);

// Whether doubling it gives the point at infinity.
inline bool PAXE_EC_IsZeroPoint(const PAXE_ECPoint& a) { return a.infinity || a.Y.isZero(); }

void PAXE_EC_PrepareAdd(PAXE_ECPoint& a, CurveField& field);
void PAXE_EC_FinishAdd(PAXE_ECPoint& a, CurveField& field);

// In the shape for doubling.
void PAXE_EC_DoubleModified(PAXE_ECPoint& a, CurveField& field);

// In the shape for adding. Opposite points give the point at infinity and PAXE_ERR_INFINITY.
void PAXE_EC_Double(PAXE_ECPoint& a, CurveField& field);
Error PAXE_EC_Add(PAXE_ECPoint& a, const PAXE_ECPoint& b, CurveField& field);

}  // namespace crypto
