/*
 * Moves affine points into Jacobian Montgomery form, doubles and adds them there, and brings a
 * result back with a single inversion. A point has to be in the shape that a step expects, which
 * PAXE_EC_PrepareAdd and PAXE_EC_FinishAdd switch; the wrong shape gives a wrong result and no
 * error. Arithmetic failures stay latched in the CurveField, for the caller to ask about at the
 * end.
 */
#include "crypto/core/public_key/ec_point.h"

namespace crypto {
namespace {

void setPowersOfZ(PAXE_ECPoint& a, CurveField& f) {
  a.T1 = f.square(a.Z);
  a.T2 = f.multiply(a.T1, a.Z);
}

}  // namespace

CurveField::CurveField(Operand p, Operand a) {
  calc_.note(PAXE_BN_MontSetup(context_, p));
  a_ = enter(a);
}

// With Z = 1 the powers T1 and T2 are 1 too, so the point is at once in the shape for adding.
PAXE_ECPoint toJacobian(const PAXE_ECPoint& point, CurveField& f) {
  const PAXE_BigNum one = f.enter(PAXE_BN_ONE);
  return {point.infinity, f.enter(point.X), f.enter(point.Y), one, one, one};
}

PAXE_ECPoint toAffine(const PAXE_ECPoint& point, CurveField& f) {
  if (point.infinity || point.Z.isZero()) return {.infinity = true};
  const auto overZ = f.invert(point.Z);
  const auto overZ2 = f.square(overZ);
  return {.X = f.leave(f.multiply(point.X, overZ2)),
          .Y = f.leave(f.multiply(f.half(point.Y), f.multiply(overZ2, overZ)))};
}

void PAXE_EC_PrepareAdd(PAXE_ECPoint& a, CurveField& f) {
  a.Y = f.half(a.Y);
  setPowersOfZ(a, f);
}

void PAXE_EC_FinishAdd(PAXE_ECPoint& a, CurveField& f) {
  a.Y = f.twice(a.Y);
  a.T1 = f.multiply(f.a(), f.square(a.T1));
}

void PAXE_EC_DoubleModified(PAXE_ECPoint& a, CurveField& f) {
  a.infinity = PAXE_EC_IsZeroPoint(a);
  if (a.infinity) return;

  // With Y doubled, its powers bring the factors 4 and 16 of the usual formulas along.
  const auto x2 = f.square(a.X);
  const auto y2 = f.square(a.Y);
  const auto y4 = f.square(y2);
  const auto m = f.add(f.add(f.twice(x2), x2), a.T1);
  const auto s = f.multiply(a.X, y2);
  // Needs the old Y, so it comes before Y is overwritten. As Y is doubled already, this is the
  // usual 2YZ.
  a.Z = f.multiply(a.Y, a.Z);
  a.X = f.subtract(f.square(m), f.twice(s));
  a.Y = f.subtract(f.twice(f.multiply(m, f.subtract(s, a.X))), y4);
  a.T1 = f.multiply(y4, a.T1);
}

void PAXE_EC_Double(PAXE_ECPoint& a, CurveField& f) {
  PAXE_EC_FinishAdd(a, f);
  PAXE_EC_DoubleModified(a, f);
  PAXE_EC_PrepareAdd(a, f);
}

Error PAXE_EC_Add(PAXE_ECPoint& a, const PAXE_ECPoint& b, CurveField& f) {
  if (a.infinity || b.infinity) {
    if (a.infinity) a = b;
    return PAXE_OK;
  }

  const auto u1 = f.multiply(a.X, b.T1);
  const auto s1 = f.multiply(a.Y, b.T2);
  const auto h = f.subtract(f.multiply(b.X, a.T1), u1);
  const auto r = f.subtract(f.multiply(b.Y, a.T2), s1);
  // The same point twice: the formulas below would give Z = 0, so it has to be doubled instead.
  if (h.isZero() && r.isZero()) {
    PAXE_EC_Double(a, f);
    return PAXE_OK;
  }
  if (h.isZero()) {
    a.infinity = true;
    return PAXE_ERR_INFINITY;
  }

  const auto h2 = f.square(h);
  const auto h3 = f.multiply(h2, h);
  const auto v = f.multiply(u1, h2);
  a.X = f.subtract(f.subtract(f.square(r), f.twice(v)), h3);
  a.Y = f.subtract(f.multiply(r, f.subtract(v, a.X)), f.multiply(s1, h3));
  a.Z = f.multiply(f.multiply(a.Z, b.Z), h);
  setPowersOfZ(a, f);
  return PAXE_OK;
}

}  // namespace crypto
