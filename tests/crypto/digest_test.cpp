/*
 * Runs the digest and MAC slots against published vectors and checks which calls they accept in
 * which order. A message goes through init, any number of updates and a finish, or through oneShot
 * alone. The piece sizes are chosen to end inside, at and just past a block, where buffering goes
 * wrong most easily. Containers are reused from one message to the next, so state left over from
 * an earlier one would show up as a wrong result.
 */
#include "crypto/core_helpers.h"

namespace crypto {
namespace {

TEST(Digests, GiveThePublishedVectors) {
  const struct {
    AlgorithmId id;
    const char *ofAbc, *ofAMillionAs;
  } kCases[] = {
      {AlgorithmId::Md5, "900150983cd24fb0d6963f7d28e17f72", "7707d6ae4e027c70eea2a935c2296f21"},
      {AlgorithmId::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d",
       "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {AlgorithmId::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {AlgorithmId::Sha384,
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded163"
       "1a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
       "9d0e1809716474cb086e834e310a4a1ced149e9c00f24852"
       "7972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
      {AlgorithmId::Sha512,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
       "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
       "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
       "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
  };
  const Bytes million(1'000'000, 'a');
  for (const auto& [id, ofAbc, ofAMillionAs] : kCases) {
    const Container c = create_VaultworkContainer(id);
    // The slot writes through a bare pointer, so the buffer must have the digest's full size; it
    // is taken from the expected text, two digits to a byte.
    Bytes digest = Bytes(fromHex(ofAbc).size());
    ASSERT_EQ(c->digest.oneShot(c.get(), bytesOf("abc"), digest.data()), PAXE_OK);
    EXPECT_EQ(toHex(digest), ofAbc);

    ASSERT_EQ(c->digest.init(c.get()), PAXE_OK);
    // 333 is no multiple of a 64 or 128 byte block, so the pieces end at ever different places
    // within one. 3003 pieces make 999,999 bytes, and the last piece is a single byte.
    inPieces(million, 333,
             [&](ByteView piece) { EXPECT_EQ(c->digest.update(c.get(), piece), PAXE_OK); });
    // The refused call must leave the running digest alone, since the finish after it still has to
    // give the right value.
    EXPECT_EQ(c->digest.finish(c.get(), nullptr), PAXE_ERR_NULL);
    ASSERT_EQ(c->digest.finish(c.get(), digest.data()), PAXE_OK);
    EXPECT_EQ(toHex(digest), ofAMillionAs);
  }
}

TEST(Macs, GiveTheVectorsOfRfc2202And4231And4493InAnyPieces) {
  const Bytes jefe = bytesOf("Jefe");
  const Bytes question = bytesOf("what do ya want for nothing?");
  const Bytes aboutLongKeys = bytesOf("Test Using Larger Than Block-Size Key - Hash Key First");
  const Bytes cmacKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes blocks = fromHex(
      "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
      "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
  // The long keys exceed their hash's block, 80 bytes against 64 and 131 against 128, so HMAC
  // hashes them first. The CMAC messages of 0 and 40 bytes end in an incomplete block and those of
  // 16 and 64 in a full one, which CMAC treats with different subkeys.
  const struct {
    AlgorithmId id;
    Bytes key, data;
    const char* mac;
  } kCases[] = {
      {AlgorithmId::HmacMd5, jefe, question, "750c783e6ab0b503eaa86e310a5db738"},
      {AlgorithmId::HmacSha1, Bytes(80, 0xaa), aboutLongKeys,
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {AlgorithmId::HmacSha256, jefe, question,
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {AlgorithmId::HmacSha384, jefe, question,
       "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47"
       "e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
      {AlgorithmId::HmacSha512, Bytes(131, 0xaa), aboutLongKeys,
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f352"
       "6b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
      {AlgorithmId::AesCmac, cmacKey, {}, "bb1d6929e95937287fa37d129b756746"},
      {AlgorithmId::AesCmac, cmacKey, firstOf(blocks, 16), "070a16b46b4d4144f79bdd9dd04a287c"},
      {AlgorithmId::AesCmac, cmacKey, firstOf(blocks, 40), "dfa66747de9ae63030ca32611497c827"},
      {AlgorithmId::AesCmac, cmacKey, blocks, "51f0bebf7e3b9d92fc49741779363cfe"},
  };
  for (const auto& example : kCases) {
    const Container c = create_VaultworkContainer(example.id);
    // These sizes surround the AES block. With pieces of 16, CMAC can't finish a full block when
    // it arrives, as it may turn out to be the last. An empty message makes no update at all, so
    // finish follows init directly.
    for (const size_t size : {1, 15, 16, 17}) {
      Collected mac;
      ASSERT_EQ(c->mac.init(c.get(), example.key), PAXE_OK);
      inPieces(example.data, size,
               [&](ByteView piece) { EXPECT_EQ(c->mac.update(c.get(), piece), PAXE_OK); });
      ASSERT_EQ(c->mac.finish(c.get(), mac), PAXE_OK);
      EXPECT_EQ(toHex(mac.bytes()), example.mac);
    }
  }
}

TEST(Macs, NeedAnInitForEachMessage) {
  const Bytes key(16), data(3);
  Collected mac;
  for (const auto id : {AlgorithmId::HmacSha1, AlgorithmId::AesCmac}) {
    const Container c = create_VaultworkContainer(id);
    EXPECT_EQ(c->mac.update(c.get(), data), PAXE_ERR_NULL);
    // An empty piece succeeds before the container is looked at, so even a null one passes.
    EXPECT_EQ(c->mac.update(nullptr, {}), PAXE_OK);
    EXPECT_EQ(c->mac.oneShot(c.get(), key, data, mac), PAXE_OK);
    // oneShot does its own init and finish and leaves no message open, so there is nothing to
    // finish here.
    EXPECT_EQ(c->mac.finish(c.get(), mac), PAXE_ERR_NULL);
  }
  const Container cmac = create_VaultworkContainer(AlgorithmId::AesCmac);
  // AES-CMAC refuses a key of 24 bytes here, and the failed init leaves nothing that could be
  // finished.
  EXPECT_EQ(cmac->mac.init(cmac.get(), Bytes(24)), PAXE_ERR_INVALID);
  EXPECT_EQ(cmac->mac.finish(cmac.get(), mac), PAXE_ERR_NULL);
}

}  // namespace
}  // namespace crypto
