/*
 * Checks the big-number functions on small, hand-checkable values and at the limits of their
 * capacity. Functions called directly report a result code and write to their first argument,
 * whereas `Calculator` returns the number and is asked for its error afterwards. The last tests
 * replace the random source to make its output predictable or to let it fail.
 */
#include "crypto/core/number/calculator.h"
#include "crypto/core/number/prime.h"
#include "crypto/core/number/random_number.h"
#include "crypto/core_helpers.h"
#include "crypto/keys.h"

namespace crypto {
namespace {

constexpr auto n = PAXE_BigNum::of;

TEST(Numbers, OctetStringsArePaddedInFrontAndCutOrRefused) {
  const PAXE_BigNum number = numberOf(fromHex("0000 0102030405"));
  // The leading zero bytes do not count: five bytes remain, which take two limbs of 32 bits.
  EXPECT_EQ(number.length(), 2u);
  Bytes wide(9, 0xee), narrow(2, 0xee);
  EXPECT_EQ(PAXE_BN_ToFixedOctets(number, wide), PAXE_OK);
  EXPECT_EQ(wide, fromHex("00000000 0102030405"));
  EXPECT_EQ(PAXE_BN_ToFixedOctets(number, narrow), PAXE_ERR_CAPACITY);
  // Unlike the fixed-length function, this one cuts off the high bytes and keeps the low ones.
  PAXE_BN_ToOctetString(number, narrow);
  EXPECT_EQ(narrow, fromHex("0405"));
}

TEST(Numbers, NothingIsWrittenPastACapacity) {
  const PAXE_BigNum full = numberOf(Bytes(8, 0xff));
  // Two limbs are 64 bits, which `full` uses up, so even adding 1 needs a third.
  PAXE_BigNum r = PAXE_BN_Init(2);
  ASSERT_EQ(PAXE_BN_Copy(r, full), PAXE_OK);
  EXPECT_EQ(PAXE_BN_Add(r, r, PAXE_BN_ONE), PAXE_ERR_CAPACITY);
  EXPECT_EQ(PAXE_BN_Mul(r, r, r), PAXE_ERR_CAPACITY);
  EXPECT_EQ(PAXE_BN_ShiftLeft(r, r, 1), PAXE_ERR_CAPACITY);
  EXPECT_EQ(PAXE_BN_FromOctetString(r, Bytes(9, 1)), PAXE_ERR_CAPACITY);
  // The refused calls leave their destination as it was, even where it is an operand too.
  EXPECT_TRUE(r == full);

  PAXE_BigNum largest = numberOf(Bytes(4 * kMaxLimbs, 0xff));
  EXPECT_EQ(PAXE_BN_Mul(largest, largest, largest), PAXE_ERR_CAPACITY);
  EXPECT_EQ(PAXE_BN_ShiftLeft(largest, largest, 32 * kMaxLimbs - 1), PAXE_ERR_CAPACITY);
  EXPECT_EQ(PAXE_BN_ShiftLeft(largest, largest, SIZE_MAX), PAXE_ERR_CAPACITY);
  EXPECT_EQ(PAXE_BN_ModExp(r, n(2), n(3), largest), PAXE_ERR_CAPACITY);
  EXPECT_EQ(PAXE_BN_FromOctetString(largest, Bytes(5000, 1)), PAXE_ERR_CAPACITY);
  // The product is wider than any number may be, but only the remainder has to fit.
  EXPECT_EQ(PAXE_BN_ModMul(r, largest, largest, n(7)), PAXE_OK);
}

TEST(Numbers, ModularArithmeticAndWhatItRefuses) {
  Calculator calc;
  EXPECT_TRUE(calc.modInverse(n(3), n(7)) == n(5));
  EXPECT_TRUE(calc.run(PAXE_BN_ModSub, n(2), n(5), n(7)) == n(4));
  EXPECT_TRUE(calc.modPower(n(4), n(13), n(497)) == n(445));
  EXPECT_EQ(calc.error(), PAXE_OK);

  PAXE_BigNum r;
  EXPECT_EQ(PAXE_BN_ModInverse(r, n(2), n(4)), PAXE_ERR_NO_INVERSE);
  EXPECT_EQ(PAXE_BN_ModInverse(r, calc.subtract(n(0), n(3)), n(7)), PAXE_ERR_NEGATIVE);
  EXPECT_EQ(PAXE_BN_ModExp(r, n(3), n(3), n(8)), PAXE_ERR_NO_INVERSE);
  EXPECT_EQ(PAXE_BN_Div(nullptr, nullptr, n(6), n(3)), PAXE_ERR_INVALID);
  EXPECT_EQ(PAXE_BN_Mod(r, n(3), n(0)), PAXE_ERR_INVALID);
  EXPECT_EQ(PAXE_BN_ModInverse(r, n(3), n(0)), PAXE_ERR_INVALID);
  for (const auto operation : {PAXE_BN_ModAdd, PAXE_BN_ModSub, PAXE_BN_ModMul, PAXE_BN_ModExp}) {
    EXPECT_EQ(operation(r, n(3), n(2), n(0)), PAXE_ERR_INVALID);
  }
}

TEST(Numbers, PrimesPassAndCompositesFail) {
  EXPECT_EQ(PAXE_BN_IsProbablePrime(numberOf(test::kDsaQ), 18), PAXE_OK);
  // 2¹²⁸ + 1, whose factors are large, passes Fermat's test and this one for the base 2.
  const PAXE_BigNum fermat = numberOf(Bytes{1} + Bytes(15) + Bytes{1});
  for (const auto& composite : {n(0), n(1), n(1 << 20), n(43 * 47), fermat}) {
    EXPECT_EQ(PAXE_BN_IsProbablePrime(composite, 18), PAXE_ERR_INVALID);
  }
  const ScopedRandomSource source(ScopedRandomSource::broken);
  // The test draws random bases, so without a random source it reports a failure instead of
  // judging the number.
  EXPECT_EQ(PAXE_BN_IsProbablePrime(fermat, 18), PAXE_ERR_FAILED);
}

TEST(Numbers, RandomOnesUseEveryBitThatIsAskedFor) {
  const ScopedRandomSource source([](std::span<uint8_t> bytes) {
    std::ranges::fill(bytes, 0xff);
    return true;
  });
  // 67 bits are eight full bytes and three more bits, hence a leading 7.
  EXPECT_TRUE(Calculator().run(PAXE_BN_Random, 67) == numberOf(Bytes{7} + Bytes(8, 0xff)));
}

}  // namespace
}  // namespace crypto
