/*
 * Checks the curve arithmetic and the ECDH and ECDSA slots against published example values, a
 * curve small enough to work out by hand, and identities of the group. The fixture keeps one ECDH
 * container on secp160r1; its tests either go through the computeShared slot or hand the context
 * inside that container straight to the multiplication functions. The ECDSA tests make containers
 * of their own, because the key pair is part of a container's state. Coordinates and keys travel
 * as big-endian strings of 20 bytes, so small values are filled up with zeros in front.
 */
#include "crypto/core/public_key/ec_multiply.h"
#include "crypto/core_helpers.h"
#include "crypto/keys.h"

namespace crypto {
namespace {

using namespace test;

class Curves : public ::testing::Test {
 protected:
  // The slot gets bare pointers and no lengths, so `d` must hold 20 bytes and `point` 40, x before
  // y. The result replaces the 20 bytes of `shared_`.
  Error share(const Bytes& d, const Bytes& point) {
    return ecdh_->ecdh.computeShared(ecdh_.get(), d.data(), point.data(), shared_.data());
  }

  const Container ecdh_ = onCurve(AlgorithmId::Ecdh);
  // Refers into the context that `ecdh_` owns, so it must be declared after it, and it sees any
  // curve set later.
  const PAXE_ECContext& curve_ = *contextOf<PAXE_ECContext>(ecdh_.get());
  Bytes shared_ = Bytes(20);
  Calculator calc_;
};

TEST_F(Curves, EcdhGivesTheExampleOfGec2) {
  PAXE_ECPoint q;
  ASSERT_EQ(PAXE_EC_ScalarMul(curve_, q, curve_.G, numberOf(kPrivateU)), PAXE_OK);
  EXPECT_TRUE(q.X == numberOf(kXOfU) && q.Y == numberOf(kYOfU));
  // Either side's private key with the other's point must lead to the same x.
  ASSERT_EQ(share(kPrivateU, kXOfV + kYOfV), PAXE_OK);
  EXPECT_EQ(shared_, kSharedX);
  ASSERT_EQ(share(kPrivateV, kXOfU + kYOfU), PAXE_OK);
  EXPECT_EQ(shared_, kSharedX);
}

TEST_F(Curves, EcdhTakesThePointWithAZeroXButNothingOffTheCurve) {
  // With d = 1 the product is the point itself, so the shared x is 20 zero bytes. Zero is a valid
  // coordinate here and must not be taken for a missing one.
  ASSERT_EQ(share(Bytes(19) + Bytes{1}, Bytes(20) + kYOfZeroX), PAXE_OK);
  EXPECT_EQ(shared_, Bytes(20));
  ASSERT_EQ(share(kPrivateU, Bytes(20) + kYOfZeroX), PAXE_OK);
  EXPECT_EQ(toHex(shared_), "acf4bf4365726cb2b5d008ed29871fcf65f86560");

  // This is the field's prime, 2^160 - 2^31 - 1. As an x it equals 0 modulo p and would satisfy
  // the curve equation with this y, so it takes a range check to refuse it.
  const Bytes p = fromHex("ffffffffffffffffffffffffffffffff7fffffff");
  EXPECT_EQ(share(kPrivateU, p + kYOfZeroX), PAXE_ERR_INVALID);
  EXPECT_EQ(share(kPrivateU, Bytes(40)), PAXE_ERR_INVALID);
  EXPECT_EQ(share(kPrivateU, kXOfV + kYOfU), PAXE_ERR_INVALID);
  EXPECT_EQ(share(Bytes(20), kXOfV + kYOfV), PAXE_ERR_INVALID);
}

TEST_F(Curves, EcdhRefusesAKeyBeyondTheOrderAndAProductAtInfinity) {
  // y² = x³ + x + 1 modulo 23 has 28 points, of which (4, 0) has the order 2.
  const Bytes p = {23}, one = {1}, gx = {3}, gy = {10}, n = {28};
  // Replaces the curve in this test's own fixture object; googletest builds a new one for the next
  // test.
  ASSERT_EQ(ecdh_->ec.setCurve(ecdh_.get(), {p, one, one, gx, gy, n}), PAXE_OK);
  const auto field = [](uint8_t value) { return Bytes(19) + Bytes{value}; };
  // Doubling (3, 10): the slope is (3·9 + 1) / 20 = 6 modulo 23, and x = 36 - 6 = 30 = 7.
  ASSERT_EQ(share(field(2), field(3) + field(10)), PAXE_OK);
  EXPECT_EQ(shared_, field(7));
  // 29 is one above n = 28. Reduced, it would be 1 and give an answer.
  EXPECT_EQ(share(field(29), field(3) + field(10)), PAXE_ERR_INVALID);
  // A point with y = 0 is its own negative, so twice (4, 0) is infinity, which has no x to share.
  EXPECT_EQ(share(field(2), field(4) + field(0)), PAXE_ERR_INFINITY);
}

TEST_F(Curves, BothHaveABasePointOfTheirOrder) {
  for (const CurveId id : {CurveId::Secp160r1, CurveId::P192}) {
    const Container container = onCurve(AlgorithmId::Ecdsa, id);
    const auto& curve = *contextOf<PAXE_ECContext>(container.get());
    EXPECT_TRUE(isOnCurve(curve, curve.G));
    PAXE_ECPoint r;
    // (n - 1)·G is -G: the same x, and p - y for y. One step more, n·G, is infinity.
    ASSERT_EQ(PAXE_EC_ScalarMul(curve, r, curve.G, calc_.subtract(curve.n, PAXE_BN_ONE)), PAXE_OK);
    EXPECT_TRUE(r.X == curve.G.X && r.Y == calc_.subtract(curve.p, curve.G.Y));
    EXPECT_EQ(PAXE_EC_ScalarMul(curve, r, curve.G, curve.n), PAXE_ERR_INFINITY);
    EXPECT_EQ(PAXE_EC_ScalarMul(curve, r, curve.G, PAXE_BN_ZERO), PAXE_ERR_INFINITY);
  }
}

TEST_F(Curves, ASumMayMeetItsOwnTermOrPassThroughInfinity) {
  const PAXE_ECPoint& g = curve_.G;
  const PAXE_ECPoint minusG = {.X = g.X, .Y = calc_.subtract(curve_.p, g.Y)};
  const PAXE_BigNum k = numberOf(kPrivateU);
  PAXE_ECPoint r, expected;

  // The usual addition formula divides by the difference of the two x, which is zero for equal or
  // opposite points. Two equal terms therefore have to end in a doubling, and the sum is compared
  // with a single multiplication by 2k.
  ASSERT_EQ(PAXE_EC_DoubleScalarMul(curve_, r, k, g, k, g), PAXE_OK);
  ASSERT_EQ(PAXE_EC_ScalarMul(curve_, expected, g, calc_.add(k, k)), PAXE_OK);
  EXPECT_TRUE(r.X == expected.X && r.Y == expected.Y);

  // (k + 1)·G - k·G leaves G, while k·G - k·G leaves nothing and has to be reported.
  ASSERT_EQ(PAXE_EC_DoubleScalarMul(curve_, r, calc_.add(k, PAXE_BN_ONE), g, k, minusG), PAXE_OK);
  EXPECT_TRUE(r.X == g.X && r.Y == g.Y);
  EXPECT_EQ(PAXE_EC_DoubleScalarMul(curve_, r, k, g, k, minusG), PAXE_ERR_INFINITY);
}

TEST_F(Curves, ScalarsAreRecodedIntoSignedWindows) {
  // The steps run from the high end: a zero doubles, and any other value adds that multiple
  // without doubling. So 85 is 11 doubled three times, 88, minus 3, and 31 is 1 doubled five
  // times, 32, minus 1.
  const std::pair<Limb, std::vector<int8_t>> kCases[] = {
      {0, {}}, {16, {1, 0, 0, 0, 0}}, {31, {1, 0, 0, 0, 0, 0, -1}}, {85, {11, 0, 0, 0, -3}}};
  Recoding recoding;
  for (const auto& [k, steps] : kCases) {
    ASSERT_EQ(PAXE_EC_Recode(recoding, PAXE_BigNum::of(k), 4), PAXE_OK);
    // `recoding` is reused, so only the first `stepCount` entries belong to this case.
    EXPECT_EQ(std::vector(recoding.steps.data(), recoding.steps.data() + recoding.stepCount),
              steps);
  }
  EXPECT_EQ(PAXE_EC_Recode(recoding, calc_.subtract(PAXE_BN_ZERO, PAXE_BN_ONE), 4),
            PAXE_ERR_INVALID);
  // 38 bytes are 304 bits, more than a recoding has steps for.
  EXPECT_EQ(PAXE_EC_Recode(recoding, numberOf(Bytes(38, 0x5a)), 4), PAXE_ERR_CAPACITY);
}

TEST_F(Curves, SlotsRefuseWhatDoesNotFit) {
  const Bytes tooLong(85, 1), zero(20);
  Collected d, x, y;
  const Container c = create_VaultworkContainer(AlgorithmId::Ecdsa);
  EXPECT_EQ(c->ec.generateKeyPair(c.get(), d, x, y), PAXE_ERR_INVALID) << "no curve";
  for (const auto& [p, error] :
       {std::pair(ByteView(), PAXE_ERR_NULL), std::pair(ByteView(tooLong), PAXE_ERR_INVALID),
        std::pair(ByteView(zero), PAXE_ERR_INVALID)}) {
    // A fresh copy for each case, so that the prime is the one parameter that is wrong.
    CurveParameters curve = findCurve(CurveId::Secp160r1)->parameters;
    curve.p = p;
    EXPECT_EQ(c->ec.setCurve(c.get(), curve), error);
  }
  EXPECT_EQ(c->ec.setKeyPair(c.get(), tooLong, {}, {}), PAXE_ERR_INVALID);

  const Container wide = onCurve(AlgorithmId::Ecdsa, CurveId::P192);
  // P-192 can be set and multiplied on, but generating and signing refuse its width. Signing does
  // so although no private key is set, so the width is judged first.
  EXPECT_EQ(wide->ec.generateKeyPair(wide.get(), d, x, y), PAXE_ERR_CAPACITY);
  EXPECT_EQ(wide->publicKey.sign(wide.get(), zero, d), PAXE_ERR_CAPACITY);
}

TEST(Ecdsa, VerifiesTheExampleOfGec2AndNothingNearIt) {
  const Container c = onCurve(AlgorithmId::Ecdsa);
  // The empty first number leaves the private key out: this container can verify but not sign.
  ASSERT_EQ(c->ec.setKeyPair(c.get(), {}, kXOfU, kYOfU), PAXE_OK);
  const Bytes digest = fromHex("a9993e364706816aba3e25717850c26c9cd0d89d");
  const Bytes r = fromHex("ce2873e5be449563391feb47ddcba2dc16379191");
  const Bytes s = fromHex("3480ec1371a091a464b31ce47df0cb8aa2d98b54");
  EXPECT_EQ(verdictOn(*c, digest, r + s), PAXE_OK);
  EXPECT_EQ(verdictOn(*c, digest + noise(12, 1), r + s), PAXE_OK) << "only 20 bytes count";
  Collected made;
  EXPECT_EQ(c->publicKey.sign(c.get(), digest, made), PAXE_ERR_INVALID) << "no private key";

  // In turn: both numbers in range but swapped, s = 0, r = 0, and 41 bytes instead of 40.
  const std::pair<Bytes, Error> kWrong[] = {{s + r, PAXE_ERR_VERIFY},
                                            {r + Bytes(20), PAXE_ERR_INVALID},
                                            {Bytes(20) + s, PAXE_ERR_INVALID},
                                            {r + s + Bytes(1), PAXE_ERR_INVALID}};
  for (const auto& [signature, error] : kWrong) {
    // Starts as a success, so the check below proves that the slot overwrites it even when it
    // rejects the input.
    Error verdict = PAXE_OK;
    EXPECT_EQ(c->publicKey.verify(c.get(), digest, signature, &verdict), error);
    EXPECT_EQ(verdict, PAXE_ERR_VERIFY);
  }
}

TEST(Ecdsa, VerifiesItsOwnSignaturesOnDigestsOfAnyLength) {
  const Container c = onCurve(AlgorithmId::Ecdsa);
  ASSERT_EQ(c->ec.generateKeyPair(c.get(), {}, {}, {}), PAXE_OK);
  // Shorter than, equal to and longer than the 20 bytes that count.
  for (const size_t size : {16, 20, 300}) {
    const Bytes digest = noise(size, 1);
    const Bytes signature = produced(*c, c->publicKey.sign, digest);
    EXPECT_EQ(verdictOn(*c, digest, signature), PAXE_OK);
    // The digest is the same, so a difference can only come from a new nonce. Two digests signed
    // under one nonce would give away the private key.
    EXPECT_NE(produced(*c, c->publicKey.sign, digest), signature) << "a nonce was used twice";
  }
}

}  // namespace
}  // namespace crypto
