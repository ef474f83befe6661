// What the module does when the heap refuses it, and what it gives back to the heap. A program of
// its own, because it replaces the allocation functions.
#include <gmock/gmock.h>

#include <functional>

#include "crypto/client.h"
#include "crypto/core_helpers.h"
#include "crypto/keys.h"
#include "support/scoped_variable.h"
#include "support/watched_heap.h"

namespace crypto {
namespace {

using namespace test;

// Refuses the call's first allocation, then its second, and so on until it has all that it needs.
void expectShortageAnswers(uint32_t code, const std::function<Result()>& call) {
  const std::pair before(storedKeyCount(), openSessionCount());
  for (size_t grants = 0;; ++grants) {
    const auto [result, wasRefused] = [&] {
      const WatchedHeap heap(grants);
      const Result answer = call();
      return std::pair(answer, heap.hasRefused());
    }();
    ASSERT_EQ(uint32_t(result), wasRefused ? code : 0) << "with " << grants << " allocations";
    if (!wasRefused) {
      EXPECT_GT(grants, 0u);
      return;
    }
    EXPECT_EQ(std::pair(storedKeyCount(), openSessionCount()), before);
  }
}

TEST(ShortOfMemory, StartingAndOpeningFailAndCanBeTriedAgain) {
  const ScopedVariable setting("KF_CRYPTO_IV", std::string(32, '7'));
  SessionHandle session = kNoSession;
  expectShortageAnswers(5, C_Initialize);
  expectShortageAnswers(179, [&] { return C_OpenSession(&session); });
  EXPECT_EQ(session, 1u);
  EXPECT_EQ(C_Finalize(), Result::Ok);
}

TEST(ShortOfMemory, EachStepOfAKeyExchangeFailsCleanlyAndTheRestNeedsNone) {
  CryptoClient client;
  const SessionHandle session = client.session;
  const Bytes blob = ecBlob({}, kXOfV, kYOfV);
  KeyId own = kNoKey, peer = kNoKey, key = kNoKey;
  client.useKeyPair(kEcdh);
  expectShortageAnswers(5, [&] { return C_GenerateKeyPair(session, &own); });
  expectShortageAnswers(5, [&] { return C_UnwrapKey(session, kNoKey, blob.data(), 240, &peer); });
  expectShortageAnswers(5,
                        [&] { return C_DeriveKeyEx(session, own, peer, KeySize::Bits256, &key); });

  client.useSymmetric(aesCbc(KeySize::Bits256));
  const Bytes plain = noise(20, 1);
  Bytes buffer = client.encrypt(key, plain);
  EXPECT_EQ(
      printedBy([&] { expectShortageAnswers(5, [&] { return C_DecryptInit(session, key); }); }),
      "[CrAL] create_VaultworkContainer : new(crt) fail.\n"
      "[CrAL] create_VaultworkContainer : new(crt->ctx) fail.\n");

  std::array<Result, 4> results;
  uint32_t length = 0;
  {
    const WatchedHeap heap(0);
    results = {C_Decrypt(session, buffer.data(), 32, buffer.data(), &length),
               C_DeleteKey(session, key), C_CloseSession(session), C_Finalize()};
  }
  EXPECT_THAT(results, ::testing::Each(Result::Ok));
  EXPECT_EQ(firstOf(buffer, length), plain);
}

TEST(ShortOfMemory, RsaWrappingFailsCleanly) {
  CryptoClient client;
  const SessionHandle session = client.session;
  KeyId secret = client.unwrap(Bytes(16, 1));
  client.useKeyPair(Mapping::kDefaultRsa);
  const KeyId pair = client.unwrap(rsaBlob(kRsaD, kRsaE, kRsaN));
  Bytes wrapped(kRsaN.size());
  uint32_t size = 0;
  expectShortageAnswers(5, [&] { return C_WrapKey(session, pair, secret, wrapped.data(), &size); });
  expectShortageAnswers(5,
                        [&] { return C_UnwrapKey(session, pair, wrapped.data(), size, &secret); });
  expectShortageAnswers(5, [&] { return C_EncryptInit(session, pair); });
}

// Reads the same in a limb, a round key and a byte string.
const Bytes kSecret(16, 0x5d);

bool leavesInFreedMemory(const Bytes& secret, const std::function<void()>& action) {
  const WatchedHeap heap;
  action();
  return heap.holdsFreed(secret);
}

TEST(FreedMemory, HoldsNoStoredKeyNorThatOfAnUnfinishedOperation) {
  EXPECT_TRUE(leavesInFreedMemory(kSecret, [] { EXPECT_EQ(Bytes(kSecret).size(), 16u); }));
  EXPECT_FALSE(leavesInFreedMemory(kSecret, [] {
    CryptoClient client;
    EXPECT_EQ(C_DeleteKey(client.session, client.unwrap(kSecret)), Result::Ok);
    EXPECT_EQ(C_EncryptInit(client.session, client.unwrap(kSecret)), Result::Ok);
  }));
}

TEST(FreedMemory, HoldsNoKeyOfAContainer) {
  EXPECT_FALSE(leavesInFreedMemory(kSecret, [] {
    const Container c = onCurve(AlgorithmId::Ecdsa);
    EXPECT_EQ(c->ec.setKeyPair(c.get(), kSecret, {}, {}), PAXE_OK);
  }));

  // MD5's state after the key's inner block is as good as the key.
  for (const Bytes& secret : {kSecret, fromHex("8b707cb11361d92bcd60d91738b56b2d")}) {
    EXPECT_FALSE(leavesInFreedMemory(secret, [] {
      const Container c = create_VaultworkContainer(AlgorithmId::HmacMd5);
      EXPECT_EQ(c->mac.init(c.get(), kSecret), PAXE_OK);
    })) << toHex(secret);
  }
}

// Whether `secret` lies in memory while what `make` returns lives, and in freed memory once it has
// gone.
std::pair<bool, bool> isHeldWhileAndAfter(const Bytes& secret,
                                          const std::function<Container()>& make) {
  const WatchedHeap heap;
  bool isHeldWhile = false;
  {
    const Container c = make();
    isHeldWhile = heap.holdsInUse(secret);
  }
  return {isHeldWhile, heap.holdsFreed(secret)};
}

// A wipe of the first bytes of an array of wide elements leaves its last ones. Each of these is the
// end of one, in the order of its bytes in memory.
TEST(FreedMemory, HoldsNoEndOfARoundKeyScheduleALimbArrayOrADigestState) {
  const struct {
    const char* name;
    Bytes end;
    std::function<Container()> make;
  } kCases[] = {
      // FIPS 197, appendix A.3: the last round key of AES-256, in words.
      {"AES round keys", fromHex("d19048fe 0b8d18e6 44f36d04 1e636c70"),
       [] {
         Container c = create_VaultworkContainer(AlgorithmId::Aes256);
         const Bytes key =
             fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
         EXPECT_EQ(c->cipher.init(c.get(), ModeId::EcbEncrypt, PaddingId::None, key, nullptr),
                   PAXE_OK);
         return c;
       }},
      // The highest limbs of an RSA private exponent, least significant byte first.
      {"big-number limbs", Bytes(kRsaD.rbegin() + kRsaD.size() - 8, kRsaD.rend()),
       [] {
         Container c = create_VaultworkContainer(AlgorithmId::Rsa);
         EXPECT_EQ(c->rsa.setKey(c.get(), PaddingId::None, kRsaN, kRsaE, kRsaD), PAXE_OK);
         return c;
       }},
      // The last two words of MD5's and of SHA-256's state after the key's inner block.
      {"MD5 state", fromHex("cd60d91738b56b2d"),
       [] {
         Container c = create_VaultworkContainer(AlgorithmId::HmacMd5);
         EXPECT_EQ(c->mac.init(c.get(), kSecret), PAXE_OK);
         return c;
       }},
      {"SHA-256 state", fromHex("96ee1ea9cb3f708c"),
       [] {
         Container c = create_VaultworkContainer(AlgorithmId::HmacSha256);
         EXPECT_EQ(c->mac.init(c.get(), kSecret), PAXE_OK);
         return c;
       }},
  };
  for (const auto& [name, end, make] : kCases) {
    EXPECT_EQ(isHeldWhileAndAfter(end, make), std::pair(true, false)) << name;
  }
}

}  // namespace
}  // namespace crypto
