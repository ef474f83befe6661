/*
 * Checks AES key wrap against a published example, then takes a key store through import, export,
 * deletion and generation. In the fixture's tests keys go in as typed records and come back by id
 * into one shared record, whose leftovers the tests inspect too. Some checks reach into the store
 * itself, to set its id state or to damage stored bytes.
 */
#include "crypto/interface/key_store.h"

#include "crypto/client.h"
#include "crypto/core_helpers.h"
#include "crypto/keys.h"

namespace crypto {
namespace {

using namespace key_type;
using namespace test;

TEST(KeyWrap, GivesTheVectorOfRfc3394AndNoticesDamage) {
  const Bytes keyBytes = fromHex("000102030405060708090a0b0c0d0e0f");
  const Bytes plain = fromHex("00112233445566778899aabbccddeeff");
  AesKey key;
  Bytes wrapped(24), unwrapped(16);
  EXPECT_EQ(KMM_AES_SetEncryptKey(Bytes(20), key), -2);
  ASSERT_EQ(KMM_AES_SetEncryptKey(keyBytes, key), 0);
  // Key wrap takes whole blocks of 8 bytes: 12 bytes are refused, while 16 become 24, eight more
  // than went in.
  EXPECT_EQ(KMM_AES_KeyWrap(key, nullptr, wrapped.data(), Bytes(12)), -1);
  EXPECT_EQ(KMM_AES_KeyWrap(key, nullptr, wrapped.data(), plain), 24);
  EXPECT_EQ(wrapped, fromHex("1fa68b0a8112b447 aef34bd8fb5a7b82 9d3e862371d2cfe5"));

  ASSERT_EQ(KMM_AES_SetDecryptKey(keyBytes, key), 0);
  EXPECT_EQ(KMM_AES_KeyUnwrap(key, nullptr, unwrapped.data(), Bytes(8)), -1);
  EXPECT_EQ(KMM_AES_KeyUnwrap(key, nullptr, unwrapped.data(), wrapped), 16);
  EXPECT_EQ(unwrapped, plain);
  wrapped[17] ^= 1;
  EXPECT_EQ(KMM_AES_KeyUnwrap(key, nullptr, unwrapped.data(), wrapped), 0);
  // A failed check returns 0 and also overwrites the output, so the plaintext from the successful
  // unwrap is gone.
  EXPECT_EQ(unwrapped, Bytes(16, 0xcc));
}

class Store : public ::testing::Test {
 protected:
  // Fills the components in the order given and leaves the rest empty. The list must not be longer
  // than the record's array.
  KeyId import(KeyType type, std::initializer_list<Bytes> components = {}) {
    KeyRecord record = {.type = type};
    size_t index = 0;
    for (const Bytes& bytes : components) record.components[index++].assign(bytes);
    KeyId id = kNoKey;
    EXPECT_EQ(KMM_ImportKey(*store_, type, record, id), StoreResult::Ok);
    return id;
  }

  StoreResult exportKey(KeyType type, KeyId id) {
    return KMM_ExportKey(*store_, type, id, record_);
  }

  // Copies the first `count` components out of the shared record. A part that was not exported
  // shows as an empty string.
  std::vector<Bytes> exported(KeyType type, KeyId id, size_t count = 3) {
    EXPECT_EQ(exportKey(type, id), StoreResult::Ok);
    std::vector<Bytes> components;
    for (const auto& component : std::span(record_.components).first(count)) {
      components.emplace_back(component.view().begin(), component.view().end());
    }
    return components;
  }

  using Parts = std::vector<Bytes>;
  // googletest builds a new fixture for each test, so the exact ids expected below do not depend
  // on other tests.
  const std::unique_ptr<KeyStore> store_ = KMM_Create();
  KeyRecord record_;
};

TEST_F(Store, IdsFollowTheirSequenceButSkipZeroAndThoseInUse) {
  EXPECT_EQ(import(kAes), 0x848004F7u);
  EXPECT_EQ(import(kAes), 0xFA0F8F64u);
  // From the first state the same two ids come up again. Both are in use, so the third of the
  // sequence is given out.
  store_->idState = KeyStore::kFirstIdState;
  EXPECT_EQ(import(kAes), 0x81A8B5CDu);
  store_->idState = 0xFC77A683;  // the state before zero
  EXPECT_EQ(import(kAes), 12345u);
}

TEST_F(Store, OnlyTheRequestedPartComesOut) {
  const KeyId ec = import(key_type::kEcdh | kPair, {kPrivateU, kXOfU, kYOfU});
  EXPECT_EQ(exported(key_type::kEcdh | kPrivate, ec), (Parts{kPrivateU, {}, {}}));
  EXPECT_EQ(exported(key_type::kEcdh | kPublic, ec), (Parts{{}, kXOfU, kYOfU}));
  // The private export before this one put the scalar in this slot. It is now overwritten, not
  // merely marked as empty.
  EXPECT_EQ(record_[KeyRecord::D].bytes[0], 0xcc);
  EXPECT_EQ(record_.type, 65544u);

  const KeyId rsa = import(kRsa | kPublic, {kRsaD, kRsaE, kRsaN, {1, 2}});
  EXPECT_EQ(exported(kRsa | kPrivate, rsa, 4), (Parts{kRsaD, {}, kRsaN, {1, 2}}));
  EXPECT_EQ(exported(kRsa | kPublic, rsa, 4), (Parts{{}, kRsaE, kRsaN, {}}));
}

TEST_F(Store, ARefusedExportLeavesNoKeyBytes) {
  const KeyId aes = import(kAes | kPrivate, {Bytes(16, 7)});
  for (const KeyType type : {kRsa | kPublic, kAes}) {
    // Fills the shared record with bytes of 7 first, so that the 0 found after the refusal proves
    // that the record was cleared.
    ASSERT_EQ(exportKey(kAes | kPrivate, aes), StoreResult::Ok);
    EXPECT_EQ(exportKey(type, aes), StoreResult::Refused);
    EXPECT_EQ(record_[KeyRecord::Secret].bytes[0], 0);
  }
  EXPECT_EQ(exportKey(kRc4, import(kRc4 | kPrivate, {Bytes(5, 7)})), StoreResult::Ok);
  EXPECT_EQ(KMM_DeleteKey(*store_, aes), StoreResult::Ok);
  EXPECT_EQ(KMM_DeleteKey(*store_, aes), StoreResult::NoKey);
  EXPECT_EQ(exportKey(kAes | kPrivate, aes), StoreResult::NoKey);
}

TEST_F(Store, ProtectedSecretsOfAnyLengthAreWrapped) {
  // 5 and 20 are not multiples of 8, which key wrap alone would refuse, so the store has to
  // restore the exact length itself.
  for (const size_t size : {5, 16, 20, 512}) {
    const Bytes secret = noise(size, 1);
    const KeyId id = import(kRsa | kPair | kProtected, {secret, kRsaE, kRsaN});
    auto& stored = store_->keys.at(id).components[KeyRecord::D].bytes;
    EXPECT_EQ(toHex(stored).find(toHex(secret)), std::string::npos);
    EXPECT_EQ(exported(kRsa | kPair, id, 4), (Parts{secret, kRsaE, kRsaN, {}}));
    stored[9] ^= 1;
    EXPECT_EQ(exportKey(kRsa | kPair, id), StoreResult::Refused);
    EXPECT_TRUE(record_[KeyRecord::D].empty());
  }
}

TEST_F(Store, SymmetricKeysAreGeneratedOnlyWithAnEngine) {
  CryptoClient client;
  KeyId first = kNoKey, second = kNoKey;
  const KeyType type = kTdes | kPrivate;
  ASSERT_EQ(KMM_GenerateKey(client.session, *store_, type, 192, first), StoreResult::Ok);
  ASSERT_EQ(KMM_GenerateKey(client.session, *store_, type, 192, second), StoreResult::Ok);
  EXPECT_EQ(exported(type, first)[0].size(), 24u);
  EXPECT_NE(exported(type, first), exported(type, second));

  EXPECT_EQ(KMM_GenerateKey(client.session, *store_, 4096, 192, first), StoreResult::UnknownClass);
  client.useSymmetric({Family::Aes, Mode::Cbc, Padding::None, KeySize::Bits128, Engine(0)});
  EXPECT_EQ(KMM_GenerateKey(client.session, *store_, type, 192, first), StoreResult::NoKey);
  // Neither of the failed calls has added a key.
  EXPECT_EQ(store_->keys.size(), 2u);
}

}  // namespace
}  // namespace crypto
