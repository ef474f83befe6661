/*
 * Compares the module's big numbers and elliptic curve multiplication with GMP on drawn operands.
 * Each round converts its operands to GMP, does the same calculation on both sides and compares
 * the results. For curves, a plain affine implementation on top of GMP serves as the peer.
 */
#include <random>

#include "crypto/core/number/prime.h"
#include "crypto/core/public_key/ec_multiply.h"
#include "crypto/gmp_numbers.h"

namespace crypto {
namespace {

class AgainstGmp : public ::testing::Test {
 protected:
  // Limbs of all zeros and all ones are where carries and estimates go wrong.
  PAXE_BigNum draw(size_t maxLimbs, bool isSigned = false) {
    constexpr Limb kEdges[] = {0, 1, 0xffffffff, 0xffffffff, 0x80000000};
    // May draw no limbs at all, which makes the number zero, so callers have to skip zero where it
    // is not allowed.
    std::vector<Limb> limbs(random_() % (maxLimbs + 1));
    for (Limb& limb : limbs) limb = random_() % 3 == 0 ? Limb(random_()) : kEdges[random_() % 5];
    PAXE_BigNum number;
    EXPECT_EQ(number.assign(limbs, isSigned && random_() % 2 == 0), PAXE_OK);
    return number;
  }

  // With the destination in the place of the first operand.
  static mpz_class result(auto operation, PAXE_BigNum a, const auto&... others) {
    // `a` is a copy, so the caller's operand survives for the next comparison.
    EXPECT_EQ(operation(a, a, others...), PAXE_OK);
    return toGmp(a);
  }

  // The fixed seed repeats the same operands on every run. An extra draw changes all that follow
  // it in the test.
  std::mt19937 random_{1};
};

TEST_F(AgainstGmp, SignedArithmetic) {
  for (int round = 0; round < 5000; ++round) {
    const PAXE_BigNum a = draw(12, true), b = draw(7, true);
    const mpz_class x = toGmp(a), y = toGmp(b);
    const size_t bits = random_() % 200;
    // GMP promises only the sign of `cmp`, so it is brought to −1, 0 or 1.
    ASSERT_EQ(PAXE_BN_Compare(a, b), std::clamp(cmp(x, y), -1, 1));
    ASSERT_EQ(result(PAXE_BN_Add, a, b), x + y);
    ASSERT_EQ(result(PAXE_BN_Sub, a, b), x - y);
    ASSERT_EQ(result(PAXE_BN_Mul, a, b), x * y);
    ASSERT_EQ(result(PAXE_BN_ShiftLeft, a, bits), x << bits);
    // GMP shifts negative numbers towards minus infinity, the module towards zero: −5 shifted by 1
    // is −3 there and −2 here.
    ASSERT_EQ(result(PAXE_BN_ShiftRight, a, bits), sgn(x) * (abs(x) >> bits));
    ASSERT_EQ(PAXE_BN_Gcd(a, b) == PAXE_OK, gcd(x, y) == 1);
    if (y == 0) continue;
    // Both destinations are operands as well, so the division must not write either before it has
    // finished reading both.
    PAXE_BigNum quotient = a, remainder = b;
    ASSERT_EQ(PAXE_BN_Div(&quotient, &remainder, quotient, remainder), PAXE_OK);
    ASSERT_EQ(toGmp(quotient), x / y);
    ASSERT_EQ(toGmp(remainder), x % y);
  }
}

TEST_F(AgainstGmp, ModularArithmetic) {
  for (int round = 0; round < 2000; ++round) {
    // One round in a hundred allows a modulus of up to 96 limbs; the others stay short and fast.
    const PAXE_BigNum a = draw(9), b = draw(4), m = draw(round % 100 == 0 ? 96 : 7);
    const mpz_class x = toGmp(a), y = toGmp(b), n = toGmp(m);
    if (n < 2) continue;
    ASSERT_EQ(result(PAXE_BN_ModAdd, a, b, m), (x + y) % n);
    // GMP's remainder takes the sign of the dividend: (2 − 5) % 7 is −3, and adding 7 gives the
    // expected 4.
    ASSERT_EQ(result(PAXE_BN_ModSub, b, a, m), ((y - x) % n + n) % n);
    ASSERT_EQ(result(PAXE_BN_ModMul, a, b, m), x * y % n);
    PAXE_BigNum r = a;
    ASSERT_EQ(PAXE_BN_ModInverse(r, r, m), gcd(x, n) == 1 ? PAXE_OK : PAXE_ERR_NO_INVERSE);
    ASSERT_EQ(toGmp(r), inverse(x, n));
    // The module's exponentiation refuses even moduli.
    if (!m.isOdd()) continue;
    mpz_class power;
    mpz_powm(power.get_mpz_t(), x.get_mpz_t(), y.get_mpz_t(), n.get_mpz_t());
    ASSERT_EQ(result(PAXE_BN_ModExp, a, b, m), power);
  }
}

TEST_F(AgainstGmp, Primality) {
  const mpz_class start = toGmp(noise(12, 1)) | 1;
  for (mpz_class n = start; n < start + 2000; n += 2) {
    ASSERT_EQ(PAXE_BN_IsProbablePrime(numberOf(toBytes(n)), 18) == PAXE_OK,
              mpz_probab_prime_p(n.get_mpz_t(), 30) > 0);
  }
}

// The chord and tangent rule as the textbook has it.
struct AffineCurve {
  using Point = std::optional<std::pair<mpz_class, mpz_class>>;

  mpz_class reduce(const mpz_class& value) const { return (value % p + p) % p; }

  // An empty point stands for infinity, the neutral element, so adding it returns the other point.
  Point add(const Point& first, const Point& second) const {
    if (!first || !second) return first ? first : second;
    const auto& [x1, y1] = *first;
    const auto& [x2, y2] = *second;
    // Opposite points add up to infinity. Without this case the slope would need the inverse of
    // zero.
    if (x1 == x2 && reduce(y1 + y2) == 0) return std::nullopt;
    // With equal x only the same point is left here, so the tangent applies; otherwise it is the
    // chord.
    const mpz_class slope = x1 == x2 ? reduce((3 * x1 * x1 + a) * inverse(2 * y1, p))
                                     : reduce((y2 - y1) * inverse(x2 - x1, p));
    const mpz_class x = reduce(slope * slope - x1 - x2);
    return std::pair(x, reduce(slope * (x1 - x) - y1));
  }

  Point multiply(const mpz_class& k, const Point& point) const {
    if (k == 0) return std::nullopt;
    // Doubles the point while halving k. For k = 5 the calls add P, nothing and 4P, which makes
    // 5P.
    return add(multiply(k / 2, add(point, point)), k % 2 == 1 ? point : std::nullopt);
  }

  static Point of(const PAXE_ECPoint& point) {
    return point.infinity ? Point() : std::pair(toGmp(point.X), toGmp(point.Y));
  }

  // The b of the curve equation is missing because the addition formulas do not use it.
  mpz_class p, a;
};

TEST_F(AgainstGmp, MultiplesOfPoints) {
  for (const CurveId id : {CurveId::Secp160r1, CurveId::P192}) {
    const Container container = onCurve(AlgorithmId::Ecdsa, id);
    const auto& curve = *contextOf<PAXE_ECContext>(container.get());
    const AffineCurve peer = {toGmp(curve.p), toGmp(curve.a)};
    for (int round = 0; round < 25; ++round) {
      // Six limbs reach 192 bits, so on the 160-bit curve a factor can exceed the order of the
      // group.
      const PAXE_BigNum k = draw(6), u1 = draw(6), u2 = draw(6);
      // Infinity is reported as an error code, yet the point is still written and compared below.
      const auto resultFor = [](const AffineCurve::Point& point) {
        return point ? PAXE_OK : PAXE_ERR_INFINITY;
      };
      PAXE_ECPoint q, sum;
      const auto expectedQ = peer.multiply(toGmp(k), peer.of(curve.G));
      ASSERT_EQ(PAXE_EC_ScalarMul(curve, q, curve.G, k), resultFor(expectedQ));
      ASSERT_EQ(peer.of(q), expectedQ);
      // As q is k · G, u1 · G + u2 · q equals (u1 + u2 · k) · G, and the peer needs only one
      // multiplication.
      const auto expectedSum = peer.multiply(toGmp(u1) + toGmp(u2) * toGmp(k), peer.of(curve.G));
      ASSERT_EQ(PAXE_EC_DoubleScalarMul(curve, sum, u1, curve.G, u2, q), resultFor(expectedSum));
      ASSERT_EQ(peer.of(sum), expectedSum);
    }
  }
}

}  // namespace
}  // namespace crypto
