// The slots and the refusals that no function of the interface reaches.
#include "crypto/client.h"
#include "crypto/core_helpers.h"
#include "crypto/interface/key_generation.h"
#include "crypto/interface/session.h"
#include "crypto/interface/stored_keys.h"
#include "crypto/keys.h"

namespace crypto {
namespace {

using namespace test;

// Calls a session's signing and verification slots directly. sign() leaves its result in
// signature_, where verify() reads it, so a test has to sign before it verifies.
class Slots : public ::testing::Test {
 protected:
  // Each call makes a new Operation from the session's current mapping, so a mapping changed
  // between two calls takes effect. init() has to succeed before run().
  Result sign(const KeyRecord& key) {
    Operation operation(session_.mapping, nullptr);
    EXPECT_EQ(session_.slots.signing.init(operation), Result::Ok);
    return session_.slots.signing.run(operation, key, digest_, signature_);
  }

  Result verify(const KeyRecord& key, const Bytes& digest) {
    Operation operation(session_.mapping, nullptr);
    EXPECT_EQ(session_.slots.verification.init(operation), Result::Ok);
    return session_.slots.verification.run(operation, key, digest, signature_.bytes());
  }

  // `components` in the order of a record.
  KeyRecord expectSignsAndVerifies(const std::array<Bytes, 3>& components, const char* line) {
    // Element 0 is the private component and is left out at first: with the public ones alone,
    // signing must fail as an invalid key. Once it is added, the same record signs and verifies.
    KeyRecord key = {.curve = CurveId::Secp160r1};
    for (const size_t i : {1, 2}) key.components[i].assign(components[i]);
    EXPECT_EQ(sign(key), Result::KeyInvalid);
    key[KeyRecord::D].assign(components[0]);
    EXPECT_EQ(sign(key), Result::Ok);
    EXPECT_EQ(verify(key, digest_), Result::Ok);
    // The signature is still the good one, but the digest is another, so verification fails and
    // prints its line.
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(verify(key, noise(20, 2)), Result::FunctionFailed); }),
              line);
    // Handed back so that the caller can go on with a complete key, while signature_ still holds a
    // valid signature.
    return key;
  }

  CryptoClient client_;
  // Found through client_, which therefore has to be declared first.
  CrAL_Session& session_ = *findSession(client_.session);
  const Bytes digest_ = noise(20, 1);
  Collected signature_;
};

TEST_F(Slots, RsaVerificationFailsOnAWrongSignature) {
  // No role is mapped here, so RSA is served by the mapping that the client starts with.
  expectSignsAndVerifies({kRsaD, kRsaE, kRsaN},
                         "VAULTWORK RSA Verify fail!! check error code[-3011]\n");
}

TEST_F(Slots, EcdsaServesSecp160r1Only) {
  // Signing and verification are mapped separately, and the helper below needs both.
  for (const Role role : {Role::Signing, Role::Verification}) {
    ASSERT_EQ(client_.map(
                  role, {Family::Ec, Mode::None, Padding::Default, KeySize::Bits160, Engine::Core}),
              Result::Ok);
  }
  KeyRecord key = expectSignsAndVerifies({kPrivateU, kXOfU, kYOfU},
                                         "VAULTWORK ECDSA Verify fail!! check error code[-3011]\n");
  // Key components, digest and signature stay as they were when they worked, so the curve alone
  // causes the refusal.
  for (const CurveId curve : {CurveId::P192, CurveId(1)}) {
    key.curve = curve;
    EXPECT_EQ(sign(key), Result::InvalidParameter);
    EXPECT_EQ(verify(key, digest_), Result::InvalidParameter);
  }
}

TEST_F(Slots, DigestsFollowTheDigestWord) {
  const std::pair<Family, const char*> kCases[] = {
      {Family::Md5, "d41d8cd98f00b204e9800998ecf8427e"},
      {Family::Sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {Family::Sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}};
  const auto& slots = session_.slots.digest;
  for (const auto& [family, ofNothing] : kCases) {
    ASSERT_EQ(client_.map(Role::Digest, {.family = family, .engine = Engine::Core}), Result::Ok);
    // Made after the mapping, so that it follows the family just chosen.
    Operation operation(session_.mapping, nullptr);
    Collected digest;
    // Both messages go through one Operation. The empty one comes second, so its digest would be
    // wrong if init() left anything of the first behind.
    for (const Bytes& message : {digest_, Bytes()}) {
      ASSERT_EQ(slots.init(operation), Result::Ok);
      ASSERT_EQ(slots.update(operation, message), Result::Ok);
      ASSERT_EQ(slots.finish(operation, digest), Result::Ok);
      // Holds in both directions: the empty message must give the known digest, and the other
      // message must not.
      EXPECT_EQ(toHex(digest.bytes()) == ofNothing, message.empty());
    }
  }
  // Mapping accepts a family that no digest serves; the refusal comes at init().
  ASSERT_EQ(client_.map(Role::Digest, {.family = Family(0xD0000), .engine = Engine::Core}),
            Result::Ok);
  Operation unknown(session_.mapping, nullptr);
  EXPECT_EQ(slots.init(unknown), Result::AlgorithmInvalid);
}

TEST(SessionFunctions, RefuseAnEngineAFamilyOrACurveThatTheyCannotServe) {
  CryptoClient client;
  KeyRecord record;
  // This stored key is the one that the count at the end expects.
  KeyId id = client.unwrap(Bytes(16));
  EXPECT_EQ(CrAL_GetSymmetricKey(Family::Md5, id, record[KeyRecord::Secret]), Result(8));
  EXPECT_EQ(CrAL_GenerateKeyPairInStore(client.session, Family::Aes, 128, id), Result(8));
  for (const CurveId curve : {CurveId::None, CurveId::P192, CurveId(1)}) {
    EXPECT_EQ(generate_EC_keypair(client.session, curve, &record), Result(416));
    EXPECT_EQ(Vaultwork_gen_EC_keypair(curve, record), Result(416));
    EXPECT_EQ(Vaultwork_gen_ECDH_keypair(curve, record), Result(416));
  }

  // One byte less than the 20 that a coordinate on this curve takes, so the shared secret has no
  // room.
  Bytes narrow(19);
  const Bytes point = kXOfV + kYOfV;
  EXPECT_EQ(PAXE_generateDHKey(Engine::Core, onCurve(AlgorithmId::Ecdh).get(), point.data(),
                               kPrivateU.data(), narrow),
            Result(416));
  // Changes the session's mapping, so it comes after the calls above. The buffer of 19 bytes is
  // ample for the 8 asked for, which leaves the engine as the reason for the refusal.
  client.useSymmetric({Family::Aes, Mode::Cbc, Padding::None, KeySize::Bits128, Engine(0)});
  EXPECT_EQ(generate_random_number(client.session, 8, narrow.data()), Result(9));
  // Still the one key unwrapped at the start: the refused generation has stored nothing.
  EXPECT_EQ(storedKeyCount(), 1u);
}

}  // namespace
}  // namespace crypto
