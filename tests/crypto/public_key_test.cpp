/*
 * Runs RSA and DSA through the slots of a container, and the PKCS #1 padding functions directly.
 * Good keys must give round trips and signatures that verify, while bad keys, sizes, blocks and
 * signatures must each give a particular error. A container needs a key, set or generated, before
 * its slots can work, and for RSA the same call chooses the padding, which decides whether the
 * slots encrypt or sign. Verification reports through its return value and through a verdict that
 * it writes separately.
 */
#include "crypto/core/number/calculator.h"
#include "crypto/core/public_key/pkcs1.h"
#include "crypto/core_helpers.h"
#include "crypto/keys.h"
#include "support/wait.h"

namespace crypto {
namespace {

using namespace test;

class Rsa : public ::testing::Test {
 protected:
  // Setting the key again is how a test changes the padding of the same container.
  void use(PaddingId padding) {
    ASSERT_EQ(rsa_.rsa.setKey(&rsa_, padding, kRsaN, kRsaE, kRsaD), PAXE_OK);
  }
  Bytes encrypt(const Bytes& plain) { return produced(rsa_, slots_.encrypt, plain); }
  Bytes decrypt(const Bytes& cipher) { return produced(rsa_, slots_.decrypt, cipher); }

  // The two references below point into this container, so it has to be declared before them.
  const Container container_ = create_VaultworkContainer(AlgorithmId::Rsa1024);
  VaultworkContainer& rsa_ = *container_;
  const PublicKeySlots& slots_ = rsa_.publicKey;
  const Bytes digest_ = noise(20, 1);
  Collected output_;
  Error verdict_ = PAXE_OK;
};

TEST_F(Rsa, PaddedMessagesKeepTheirLeadingZerosUpToTheLongestThatFits) {
  // Of the 128 bytes of the modulus, the first padding takes at least 11 (00, 02, eight of filler,
  // 00), which leaves 117. OAEP with SHA-1 takes 2 · 20 + 2 = 42, which leaves 86.
  for (const auto& [padding, longest] :
       {std::pair(PaddingId::RsaEncryption, 117), std::pair(PaddingId::RsaOaep, 86)}) {
    use(padding);
    const Bytes message = Bytes(2) + noise(longest - 2, 2);
    EXPECT_EQ(decrypt(encrypt(message)), message);
    // Each encryption draws a new filler or seed, so equal messages give different ciphertexts.
    EXPECT_NE(encrypt({1}), encrypt({1}));
    EXPECT_EQ(slots_.encrypt(&rsa_, Bytes(longest + 1), output_), PAXE_ERR_TOO_LONG);
    EXPECT_EQ(slots_.decrypt(&rsa_, digest_, output_), PAXE_ERR_INVALID);
    // A padding for encryption closes the signing and verification slots.
    EXPECT_EQ(slots_.sign(&rsa_, digest_, output_), PAXE_ERR_INVALID);
    EXPECT_EQ(slots_.verify(&rsa_, digest_, digest_, &verdict_), PAXE_ERR_INVALID);
  }
}

TEST_F(Rsa, WithoutPaddingTheMessageIsANumberBelowTheModulus) {
  use(PaddingId::None);
  // Leading zeros don't survive, since the message is just a number: 0, 0, 1 is 1, and 1 to any
  // power is 1. Likewise 0, 7, 0 is 1792 and comes back as 7, 0.
  EXPECT_EQ(encrypt({0, 0, 1}), Bytes{1});
  EXPECT_EQ(decrypt(encrypt({0, 7, 0})), Bytes({7, 0}));
  // The modulus itself is the smallest number that is too large. The 129 zero bytes are small as a
  // number, but longer than the modulus, and are refused for that.
  for (const Bytes& tooLarge : {kRsaN, Bytes(129)}) {
    for (const auto slot : {slots_.encrypt, slots_.decrypt, slots_.sign}) {
      EXPECT_EQ(slot(&rsa_, tooLarge, output_), PAXE_ERR_TOO_LONG);
    }
    EXPECT_EQ(slots_.verify(&rsa_, digest_, tooLarge, &verdict_), PAXE_ERR_TOO_LONG);
  }
}

TEST_F(Rsa, AWrongSignatureShowsInTheVerdict) {
  for (const PaddingId padding : {PaddingId::None, PaddingId::RsaPss, PaddingId::RsaSignature}) {
    use(padding);
    const Bytes signature = produced(rsa_, slots_.sign, digest_);
    EXPECT_EQ(verdictOn(rsa_, digest_, signature), PAXE_OK);
    EXPECT_EQ(verdictOn(rsa_, noise(20, 2), signature), PAXE_ERR_VERIFY);
  }
  // From here on the checks rely on RsaSignature, the padding that the loop set last. It wants a
  // digest of exactly 20 bytes, hence the refusals of 19, and doesn't allow encryption.
  EXPECT_EQ(verdictOn(rsa_, digest_, digest_), PAXE_ERR_INVALID) << "not even the padding is right";
  EXPECT_EQ(slots_.sign(&rsa_, Bytes(19), output_), PAXE_ERR_INVALID);
  EXPECT_EQ(slots_.verify(&rsa_, Bytes(19), digest_, &verdict_), PAXE_ERR_INVALID);
  EXPECT_EQ(slots_.encrypt(&rsa_, digest_, output_), PAXE_ERR_INVALID);
}

TEST_F(Rsa, KeysThatCannotWorkAreRefused) {
  const auto setKey = rsa_.rsa.setKey;
  EXPECT_EQ(setKey(&rsa_, PaddingId::RsaPss, Bytes(512, 1), kRsaE, {}), PAXE_ERR_TOO_LONG);
  EXPECT_EQ(setKey(&rsa_, PaddingId::RsaPss, kRsaN, {}, Bytes(129, 1)), PAXE_ERR_TOO_LONG);
  // This modulus has the right length, but its value is zero.
  EXPECT_EQ(setKey(&rsa_, PaddingId::RsaPss, Bytes(128), kRsaE, {}), PAXE_ERR_INVALID);
  // A key without d is accepted, and so is a modulus of one byte further down. The refusal comes
  // when signing needs what is missing.
  ASSERT_EQ(setKey(&rsa_, PaddingId::RsaPss, kRsaN, kRsaE, {}), PAXE_OK);
  EXPECT_EQ(slots_.sign(&rsa_, digest_, output_), PAXE_ERR_INVALID) << "no d";
  ASSERT_EQ(setKey(&rsa_, PaddingId::RsaPss, Bytes{7}, kRsaE, kRsaD), PAXE_OK);
  EXPECT_EQ(slots_.sign(&rsa_, digest_, output_), PAXE_ERR_INVALID) << "no room for the salt";
  // An even exponent shares the factor 2 with (p - 1)(q - 1), so no d can exist for it.
  EXPECT_EQ(rsa_.rsa.generateKeyFor(&rsa_, PaddingId::None, Bytes{4}, {}, {}), PAXE_ERR_INVALID);
}

TEST(RsaKeys, AreGeneratedWithARandomOrAGivenExponent) {
  const RepeatableRandomness randomness;
  const Container maker = create_VaultworkContainer(AlgorithmId::Rsa512);
  const Container user = create_VaultworkContainer(AlgorithmId::Rsa512);
  // The longest message for OAEP with a modulus of 64 bytes: 64 - 42 = 22.
  const Bytes message = noise(22, 1);
  Collected n, e, d;
  // Reads n and d as the latest generation left them. `user` gets the key from these bytes, while
  // `maker` decrypts with the key that generating left in it, so both copies must agree.
  const auto expectWorks = [&](const Bytes& exponent) {
    EXPECT_GE(PAXE_BN_BitLength(numberOf(n.bytes())), 511u);
    ASSERT_EQ(user->rsa.setKey(user.get(), PaddingId::RsaOaep, n.bytes(), exponent, d.bytes()),
              PAXE_OK);
    const Bytes cipher = produced(*user, user->publicKey.encrypt, message);
    EXPECT_EQ(produced(*user, user->publicKey.decrypt, cipher), message);
    EXPECT_EQ(produced(*maker, maker->publicKey.decrypt, cipher), message);
  };

  ASSERT_EQ(maker->rsa.generateKey(maker.get(), PaddingId::RsaOaep, n, e, d), PAXE_OK);
  // A random exponent is nearly as long as the modulus, which tells it from a small fixed one.
  EXPECT_GT(PAXE_BN_BitLength(numberOf(e.bytes())), 400u);
  expectWorks(e.bytes());
  // This call gives back n and d alone, and `e` still holds the earlier exponent, so 3 is passed
  // on by hand.
  ASSERT_EQ(maker->rsa.generateKeyFor(maker.get(), PaddingId::RsaOaep, Bytes{3}, n, d), PAXE_OK);
  expectWorks({3});

  // Declared this late so that the keys above are still made with working randomness.
  const ScopedRandomSource source(ScopedRandomSource::broken);
  EXPECT_EQ(maker->rsa.generateKey(maker.get(), PaddingId::RsaOaep, n, e, d), PAXE_ERR_FAILED);
}

TEST(Pkcs1, TheFillerHasNoZeroEvenWhereItsReplacementWouldBeOne) {
  // The filler's last byte is always replaced, here by 255 · 256 mod 256.
  const Bytes message = noise(384 - 3 - 255, 1);
  RsaBlock block, decoded;
  // The message of 384 - 3 - 255 = 126 bytes leaves 255 for the filler, and 255 · 256 = 65280 has
  // a low byte of zero. Written as it is, that zero would end the filler a byte early, and the
  // real separator would be read as the start of the message.
  ASSERT_EQ(PAXE_PKCS1_EncryptionPad(block, message, Selector::Encode, 384), PAXE_OK);
  ASSERT_EQ(PAXE_PKCS1_EncryptionPad(decoded, block.view(), Selector::Decode, 384), PAXE_OK);
  EXPECT_EQ(toHex(decoded.view()), toHex(message));
}

TEST(Pkcs1, EncryptionBlocksAreZeroTwoFillerZeroMessage) {
  constexpr size_t kSize = 128;
  const Bytes message = noise(20, 1);
  // 128 - 3 - 20 = 105, so the filler takes bytes 2 to 106, the separating zero is byte 107 and
  // the message starts at 108.
  const size_t fillerSize = kSize - 3 - message.size();
  RsaBlock block, decoded;
  ASSERT_EQ(PAXE_PKCS1_EncryptionPad(block, message, Selector::Encode, kSize), PAXE_OK);
  const Bytes bytes(block.view().begin(), block.view().end());
  ASSERT_EQ(bytes.size(), kSize);
  EXPECT_EQ(firstOf(bytes, 2), Bytes({0, 2}));
  const Bytes filler(&bytes[2], &bytes[2 + fillerSize]);
  EXPECT_EQ(std::ranges::count(filler, 0), 0);
  // 105 · 106 = 11130, whose low byte is 122.
  EXPECT_EQ(filler.back(), uint8_t(fillerSize * (fillerSize + 1))) << "the last is always replaced";
  EXPECT_EQ(Bytes(&bytes[2 + fillerSize], bytes.data() + kSize), Bytes{0} + message);

  // Flipping the lowest bit turns 00 into 01 or 02 into 03; either must be enough for a refusal.
  for (const size_t damaged : {0, 1}) {
    Bytes wrong = bytes;
    wrong[damaged] ^= 1;
    EXPECT_EQ(PAXE_PKCS1_EncryptionPad(decoded, wrong, Selector::Decode, kSize), PAXE_ERR_INVALID)
        << "byte " << damaged;
  }
}

// Laid out by hand: 00, then the seed and lHash ‖ zeros ‖ 01 ‖ message, each masked by the other.
Bytes oaepBlock(const Bytes& labelHash, const Bytes& message, size_t size) {
  // XORs the target with a mask of its own length, drawn from the source. Doing it twice with the
  // same source restores the target.
  const auto mask = [](Bytes& target, const Bytes& source) {
    Bytes bytes(target.size());
    PAXE_PKCS1_MGF1(bytes, source);
    for (size_t i = 0; i < target.size(); ++i) target[i] ^= bytes[i];
  };
  Bytes seed = noise(20, 1);
  // For 128 bytes and a message of 30, that is 20 of hash, 56 zeros, the 1 and the message: 107
  // bytes, which with the leading zero and the seed of 20 make 128.
  Bytes data = labelHash + Bytes(size - 42 - message.size()) + Bytes{1} + message;
  // The order matters: the data is masked by the plain seed, then the seed by the masked data. A
  // decoder undoes it backwards, recovering the seed first.
  mask(data, seed);
  mask(seed, data);
  return Bytes{0} + seed + data;
}

TEST(Pkcs1, OaepBlocksCarryTheHashOfTheEmptyLabel) {
  constexpr size_t kSize = 128;
  const Bytes sha1OfNothing = fromHex("da39a3ee5e6b4b0d3255bfef95601890afd80709");
  const Bytes message = noise(30, 2);
  RsaBlock decoded;
  const auto decode = [&](const Bytes& labelHash) {
    return PAXE_PKCS1_OAEP(decoded, oaepBlock(labelHash, message, kSize), Selector::Decode, kSize);
  };
  ASSERT_EQ(decode(sha1OfNothing), PAXE_OK);
  EXPECT_EQ(toHex(decoded.view()), toHex(message));
  // The block stays well formed except for one bit of the label's hash, so the refusal can come
  // from nothing else.
  Bytes otherHash = sha1OfNothing;
  otherHash.back() ^= 1;
  EXPECT_EQ(decode(otherHash), PAXE_ERR_INVALID);
}

// 00 01, FF up to byte 91, 00, the prefix of SHA-1 from byte 93 and the digest from byte 108.
TEST(Pkcs1, SignatureBlocksTellABadPaddingFromABadDigest) {
  constexpr size_t kSize = 128;
  const Bytes digest = noise(20, 1);
  RsaBlock block;
  ASSERT_EQ(PAXE_PKCS1_SignaturePad(block, digest, Selector::Encode, kSize), PAXE_OK);
  const Bytes good(block.view().begin(), block.view().end());
  // Decoding here takes the expected digest as an input and compares the block with it.
  ASSERT_EQ(PAXE_PKCS1_SignaturePad(block, digest, Selector::Decode, kSize), PAXE_OK);

  // With 128 bytes the digest starts at 128 - 20 = 108 and its prefix of 15 bytes at 93. Damage up
  // to the zero at 92 is bad padding; from 93 on the padding holds, but the block speaks for
  // another digest.
  const std::pair<size_t, Error> kDamage[] = {{1, PAXE_ERR_INVALID},  {2, PAXE_ERR_INVALID},
                                              {92, PAXE_ERR_INVALID}, {93, PAXE_ERR_VERIFY},
                                              {108, PAXE_ERR_VERIFY}, {127, PAXE_ERR_VERIFY}};
  for (const auto& [index, error] : kDamage) {
    Bytes wrong = good;
    wrong[index] ^= 1;
    block.assign(wrong);
    EXPECT_EQ(PAXE_PKCS1_SignaturePad(block, digest, Selector::Decode, kSize), error) << index;
  }
}

TEST(Dsa, GeneratesAGroupAndKeysThatSign) {
  const RepeatableRandomness randomness;
  const Container c = create_VaultworkContainer(AlgorithmId::Dsa);
  Collected p, q, g;
  // With 9 the call is refused; with 0 it gives a p of 512 bits and a q of 160.
  EXPECT_EQ(c->dsa.generateParameters(c.get(), 9, p, q, g), PAXE_ERR_INVALID);
  ASSERT_EQ(c->dsa.generateParameters(c.get(), 0, p, q, g), PAXE_OK);
  const PAXE_BigNum prime = numberOf(p.bytes()), order = numberOf(q.bytes());
  EXPECT_EQ(PAXE_BN_BitLength(prime), 512u);
  EXPECT_EQ(PAXE_BN_BitLength(order), 160u);
  EXPECT_TRUE(numberOf(g.bytes()) > PAXE_BN_ONE);
  // As q is prime and g is above 1, g to the power of q being 1 means that the order of g is
  // exactly q.
  EXPECT_TRUE(Calculator().modPower(numberOf(g.bytes()), order, prime) == PAXE_BN_ONE);

  // The outputs may be empty: the new key stays in the container, and the signatures below use it.
  ASSERT_EQ(c->dsa.generateKey(c.get(), {}, {}), PAXE_OK);
  for (const size_t size : {16, 20, 300}) {
    const Bytes signature = produced(*c, c->publicKey.sign, noise(size, 1));
    EXPECT_EQ(verdictOn(*c, noise(size, 1), signature), PAXE_OK);
    EXPECT_EQ(verdictOn(*c, noise(size, 2), signature), PAXE_ERR_VERIFY);
  }
  // Of a longer digest, both sides take the first 20 bytes.
  const Bytes digest = noise(32, 3);
  EXPECT_EQ(verdictOn(*c, firstOf(digest, 20), produced(*c, c->publicKey.sign, digest)), PAXE_OK);
  EXPECT_EQ(verdictOn(*c, digest, produced(*c, c->publicKey.sign, firstOf(digest, 20))), PAXE_OK);
}

TEST(Dsa, DrawsAgainWhenAKeyOrHalfASignatureWouldBeZero) {
  // In a group of order 11, one draw in a handful is. A draw of too few bytes is always zero.
  const test::Watchdog watchdog("a hundred keys and signatures in a group of order 11");
  const RepeatableRandomness randomness;
  const Container c = create_VaultworkContainer(AlgorithmId::Dsa);
  // 67 - 1 = 6 · 11, and 9 has order 11 modulo 67. A nonce of 5 gives 9^5 mod 67 = 22, and 22 mod
  // 11 makes r zero, so the signer has to draw again.
  ASSERT_EQ(c->dsa.setParameters(c.get(), Bytes{67}, Bytes{11}, Bytes{9}), PAXE_OK);
  for (uint8_t digest = 0; digest < 100; ++digest) {
    ASSERT_EQ(c->dsa.generateKey(c.get(), {}, {}), PAXE_OK);
    const Bytes signature = produced(*c, c->publicKey.sign, Bytes{digest});
    ASSERT_EQ(verdictOn(*c, Bytes{digest}, signature), PAXE_OK);
  }
}

TEST(Dsa, RefusesDegenerateSignaturesAndParameters) {
  const test::Watchdog watchdog("each degenerate signature or group to be refused");
  const Container c = create_VaultworkContainer(AlgorithmId::Dsa);
  // Both are full halves of 20 bytes, so that the signatures joined from them are refused for
  // their values and not for their length.
  const Bytes digest = noise(20, 1), zero(20), one = Bytes(19) + Bytes{1};
  const auto verify = [&](const Bytes& signature) {
    Error verdict = PAXE_OK;
    return c->publicKey.verify(c.get(), digest, signature, &verdict);
  };
  EXPECT_EQ(c->dsa.setParameters(c.get(), Bytes{1} + kDsaP, kDsaQ, kDsaG), PAXE_ERR_INVALID);
  EXPECT_EQ(c->dsa.setParameters(c.get(), kDsaP, zero, kDsaG), PAXE_ERR_INVALID);
  ASSERT_EQ(c->dsa.setParameters(c.get(), kDsaP, kDsaQ, kDsaG), PAXE_OK);
  EXPECT_EQ(verify(one + one), PAXE_ERR_NULL) << "no public key";

  ASSERT_EQ(c->dsa.setKey(c.get(), kDsaY, kDsaX), PAXE_OK);
  // Both r and s must lie between 1 and q - 1, so zero in either place is refused, and so is q
  // itself as r.
  EXPECT_EQ(verify(one + zero), PAXE_ERR_FAILED);
  EXPECT_EQ(verify(zero + one), PAXE_ERR_FAILED);
  EXPECT_EQ(verify(kDsaQ + one), PAXE_ERR_FAILED);
  // One byte short of two halves of 20.
  EXPECT_EQ(verify(Bytes(39, 1)), PAXE_ERR_INVALID);

  Collected signature;
  // With a generator of zero each power is zero, so drawing another nonce can't help. Signing has
  // to give up instead of drawing forever, which the watchdog would catch.
  ASSERT_EQ(c->dsa.setParameters(c.get(), Bytes{23}, Bytes{11}, zero), PAXE_OK);
  EXPECT_EQ(c->publicKey.sign(c.get(), digest, signature), PAXE_ERR_FAILED) << "r is always zero";
}

}  // namespace
}  // namespace crypto
