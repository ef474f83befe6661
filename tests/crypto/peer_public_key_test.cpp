/*
 * Gives the same numeric keys to a container and to libgcrypt, then checks that what one side
 * encrypts or signs the other decrypts or verifies. Helpers spell keys, data and signatures as
 * S-expressions, which Expression parses and owns, and its index operator takes results back out
 * as bytes. RSA builds a key for each modulus size, while DSA and ECDSA use fixed keys and share
 * one loop over raw digests. In each test the container gets its key before its public key slots
 * are used.
 */
#include <gcrypt.h>

#include "crypto/gmp_numbers.h"
#include "crypto/keys.h"

namespace crypto {
namespace {

using namespace test;

// One of libgcrypt's S-expressions.
class Expression {
 public:
  Expression() = default;
  explicit Expression(const std::string& text) {
    // libgcrypt has to be initialized by this call before its other functions are used; repeating
    // it does no harm.
    gcry_check_version(nullptr);
    EXPECT_EQ(gcry_sexp_new(&value_, text.data(), text.size(), 1), 0u) << text;
  }
  // Each object releases the one expression it holds, so a copy would release it twice.
  Expression(const Expression&) = delete;
  ~Expression() { gcry_sexp_release(value_); }

  operator gcry_sexp_t() const { return value_; }
  // libgcrypt writes a result here without releasing what was held before, so this is for an
  // expression that is still empty.
  gcry_sexp_t* target() { return &value_; }

  // Searches nested lists too: on (sig-val (rsa (s #05#))), "s" gives the byte 5. Element 0 is the
  // name itself, element 1 the value. The data belongs to `item`, so it is copied out before
  // `item` goes.
  Bytes operator[](const char* name) const {
    Expression item;
    item.value_ = gcry_sexp_find_token(value_, name, 0);
    size_t size = 0;
    const char* data = gcry_sexp_nth_data(item, 1, &size);
    return {data, data + size};
  }

 private:
  gcry_sexp_t value_ = nullptr;
};

// Keeps the bytes exactly as they are, for messages, digests and encoded points, where a zero put
// in front would change the meaning.
std::string item(const std::string& name, ByteView bytes) {
  return "(" + name + " #" + toHex(bytes) + "#)";
}

// The zero keeps it from being read as negative.
std::string number(const std::string& name, ByteView bytes) {
  return "(" + name + " #00" + toHex(bytes) + "#)";
}

// Going through a number drops leading zeros, and padding then restores the fixed width: 21 bytes
// that start with a zero become 20, and 19 bytes get a zero in front. The number must fit in
// `size`, or the unsigned subtraction wraps around.
Bytes inField(const Bytes& value, size_t size) {
  const Bytes significant = toBytes(toGmp(value));
  return Bytes(size - significant.size()) + significant;
}

struct RsaSize {
  AlgorithmId id;
  unsigned modulusBits;
};

// The fields are initialized in the order of their declaration, and the key is built from those
// above it: sizes, primes, n and d, then the expression. Keep that order.
class RsaAgainstLibgcrypt : public ::testing::TestWithParam<RsaSize> {
 protected:
  void use(PaddingId padding) {
    ASSERT_EQ(c_->rsa.setKey(c_.get(), padding, n_, kRsaE, d_), PAXE_OK);
  }

  // The product of two such primes lies just above 2 to the power of (modulusBits - 1).
  static mpz_class prime(unsigned topBit, uint32_t seed) {
    // The noise stays below 2 to the power of (topBit - 8), so the prime hardly exceeds its top
    // bit.
    return nextPrime((mpz_class(1) << topBit) + toGmp(noise(topBit / 8 - 1, seed)));
  }

  const unsigned bits_ = GetParam().modulusBits;
  // The two top bits add up to bits_ - 1: 255 and 256 for 512 bits, 508 twice for 1017. Where they
  // are equal, the different seeds keep the primes apart.
  const mpz_class p_ = prime((bits_ - 1) / 2, 1), q_ = prime(bits_ / 2, 2);
  const Bytes n_ = toBytes(p_ * q_), d_ = toBytes(inverse(toGmp(kRsaE), (p_ - 1) * (q_ - 1)));
  const Expression key_{"(private-key (rsa " + number("n", n_) + number("e", kRsaE) +
                        number("d", d_) + "))"};
  const Container c_ = create_VaultworkContainer(GetParam().id);
};

TEST_P(RsaAgainstLibgcrypt, EachSideReadsWhatTheOtherEncryptedOrSigned) {
  // Twenty bytes that start with a zero: the padding has to preserve the zero, and the length lets
  // the same bytes pass for a SHA-1 digest below.
  const Bytes message = Bytes(1) + noise(19, 3);
  for (const auto& [padding, flags] : {std::pair(PaddingId::RsaEncryption, "(flags pkcs1)"),
                                       std::pair(PaddingId::RsaOaep, "(flags oaep)")}) {
    use(padding);
    const Bytes ours = produced(*c_, c_->publicKey.encrypt, message);
    const Expression sent(std::string("(enc-val ") + flags + "(rsa " + number("a", ours) + "))");
    const Expression data(std::string("(data ") + flags + item("value", message) + ")");
    Expression plain, theirs;
    ASSERT_EQ(gcry_pk_decrypt(plain.target(), sent, key_), 0u);
    EXPECT_EQ(plain["value"], message);
    ASSERT_EQ(gcry_pk_encrypt(theirs.target(), data, key_), 0u);
    EXPECT_EQ(produced(*c_, c_->publicKey.decrypt, theirs["a"]), message);
  }

  for (const auto& [padding, flags] : {std::pair(PaddingId::RsaPss, "(flags pss)"),
                                       std::pair(PaddingId::RsaSignature, "(flags pkcs1)")}) {
    use(padding);
    const Bytes ours = produced(*c_, c_->publicKey.sign, message);
    // Naming the hash makes libgcrypt take the 20 bytes as a finished digest. PSS salts its
    // signatures, so the two sides' signatures can't be compared directly, just verified by each
    // other.
    const Expression data(std::string("(data ") + flags + item("hash sha1", message) + ")");
    EXPECT_EQ(gcry_pk_verify(Expression("(sig-val (rsa " + number("s", ours) + "))"), data, key_),
              0u);
    Expression theirs;
    ASSERT_EQ(gcry_pk_sign(theirs.target(), data, key_), 0u);
    EXPECT_EQ(verdictOn(*c_, message, theirs["s"]), PAXE_OK);
  }
}

// At 1017 bits, PSS encodes into 1016 bits, which is 127 bytes and so one less than the modulus
// takes. At 512 bits, OAEP leaves 64 - 42 = 22 bytes, enough for the message of 20.
INSTANTIATE_TEST_SUITE_P(, RsaAgainstLibgcrypt,
                         ::testing::Values(RsaSize{AlgorithmId::Rsa512, 512},
                                           RsaSize{AlgorithmId::Rsa, 1017},
                                           RsaSize{AlgorithmId::Rsa1024, 1023},
                                           RsaSize{AlgorithmId::Rsa2048, 2048},
                                           RsaSize{AlgorithmId::Rsa3072, 3072}));

// The container's signature is r and s in 20 bytes each, while libgcrypt's are two numbers whose
// length may vary. So ours is cut in half, and theirs is brought to full width before the halves
// are joined.
void expectSignaturesCross(VaultworkContainer& c, const std::string& scheme,
                           const Expression& key) {
  for (uint32_t seed = 0; seed < 5; ++seed) {
    const Bytes digest = noise(20, seed);
    const Expression data("(data (flags raw)" + number("value", digest) + ")");
    const Bytes ours = produced(c, c.publicKey.sign, digest);
    const Expression sent("(sig-val (" + scheme + number("r", ByteView(ours).first(20)) +
                          number("s", ByteView(ours).last(20)) + "))");
    EXPECT_EQ(gcry_pk_verify(sent, data, key), 0u);
    Expression theirs;
    ASSERT_EQ(gcry_pk_sign(theirs.target(), data, key), 0u);
    EXPECT_EQ(verdictOn(c, digest, inField(theirs["r"], 20) + inField(theirs["s"], 20)), PAXE_OK);
  }
}

TEST(AgainstLibgcrypt, DsaInBothDirections) {
  const Container c = create_VaultworkContainer(AlgorithmId::Dsa);
  ASSERT_EQ(c->dsa.setParameters(c.get(), kDsaP, kDsaQ, kDsaG), PAXE_OK);
  ASSERT_EQ(c->dsa.setKey(c.get(), kDsaY, kDsaX), PAXE_OK);
  const Expression key("(private-key (dsa " + number("p", kDsaP) + number("q", kDsaQ) +
                       number("g", kDsaG) + number("y", kDsaY) + number("x", kDsaX) + "))");
  expectSignaturesCross(*c, "dsa", key);
}

TEST(AgainstLibgcrypt, EcdsaInBothDirections) {
  const Container c = onCurve(AlgorithmId::Ecdsa);
  ASSERT_EQ(c->ec.setKeyPair(c.get(), kPrivateV, kXOfV, kYOfV), PAXE_OK);
  const auto& [p, a, b, gx, gy, n] = findCurve(CurveId::Secp160r1)->parameters;
  // The curve is spelled out by its parameters. Points are uncompressed: a byte 4, then x and y.
  // The public point goes through item(), since the zero that number() adds would hide that 4.
  const Expression key("(private-key (ecc (flags param)" + number("p", p) + number("a", a) +
                       number("b", b) + "(g #04" + toHex(gx) + toHex(gy) + "#)" + number("n", n) +
                       "(h #01#)" + item("q", Bytes{4} + kXOfV + kYOfV) + number("d", kPrivateV) +
                       "))");
  expectSignaturesCross(*c, "ecdsa", key);
}

}  // namespace
}  // namespace crypto
