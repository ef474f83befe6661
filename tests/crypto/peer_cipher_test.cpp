/*
 * Compares the module's ciphers, digests and HMACs with libgcrypt's on pseudorandom input. Two
 * helpers run the peer from opening a handle to closing it, and the tests adapt keys and counters
 * where the two sides expect different forms. Decryption is checked by giving the peer's
 * ciphertext back to the module.
 */
#include <gcrypt.h>

#include "crypto/core_helpers.h"

namespace crypto {
namespace {

// Takes `data` by value and encrypts that copy in place, which libgcrypt does when it gets no
// separate input. An empty `iv` sets none, as RC4 needs.
Bytes encryptWithLibgcrypt(int algorithm, int mode, const Bytes& key, const Bytes& iv, Bytes data) {
  gcry_check_version(nullptr);
  gcry_cipher_hd_t cipher = nullptr;
  EXPECT_EQ(gcry_cipher_open(&cipher, algorithm, mode, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(cipher, key.data(), key.size()), 0u);
  // libgcrypt takes the start of the counter through a call of its own, not as an IV.
  if (mode == GCRY_CIPHER_MODE_CTR) {
    gcry_cipher_setctr(cipher, iv.data(), iv.size());
  } else if (!iv.empty()) {
    gcry_cipher_setiv(cipher, iv.data(), iv.size());
  }
  EXPECT_EQ(gcry_cipher_encrypt(cipher, data.data(), data.size(), nullptr, 0), 0u);
  gcry_cipher_close(cipher);
  return data;
}

TEST(AgainstLibgcrypt, BlockCiphersInEveryModeAndBothDirections) {
  const struct {
    AlgorithmId id;
    int peer;
    size_t keySize, blockSize;
  } kCiphers[] = {
      {AlgorithmId::Aes128, GCRY_CIPHER_AES128, 16, 16},
      {AlgorithmId::Aes192, GCRY_CIPHER_AES192, 24, 16},
      {AlgorithmId::Aes256, GCRY_CIPHER_AES256, 32, 16},
      {AlgorithmId::Des, GCRY_CIPHER_DES, 8, 8},
      {AlgorithmId::Tdes, GCRY_CIPHER_3DES, 16, 8},
      {AlgorithmId::Tdes, GCRY_CIPHER_3DES, 24, 8},
  };
  const std::pair<ModeId, int> kModes[] = {{ModeId::EcbEncrypt, GCRY_CIPHER_MODE_ECB},
                                           {ModeId::CbcEncrypt, GCRY_CIPHER_MODE_CBC},
                                           {ModeId::CfbEncrypt, GCRY_CIPHER_MODE_CFB},
                                           {ModeId::OfbEncrypt, GCRY_CIPHER_MODE_OFB},
                                           {ModeId::CtrEncrypt, GCRY_CIPHER_MODE_CTR}};
  uint32_t seed = 0;
  for (const auto& [id, peer, keySize, blockSize] : kCiphers) {
    for (const auto& [mode, peerMode] : kModes) {
      const Bytes key = noise(keySize, ++seed), iv = noise(blockSize, ++seed);
      // 2000 is a multiple of both 8 and 16, so ECB and CBC need no padding.
      const Bytes plain = noise(2000, ++seed);
      // libgcrypt wants 24 bytes for 3DES. A 16-byte key K1 K2 is doubled and cut to K1 K2 K1;
      // keys that already have the full length stay as they are.
      const Bytes peerKey = firstOf(key + key, gcry_cipher_get_algo_keylen(peer));
      // With 8-byte blocks the module keeps only the first four bytes of the IV and counts from
      // zero in the others, so the peer has to start from the same block.
      const bool countsFromZero = mode == ModeId::CtrEncrypt && blockSize == 8;
      const Bytes peerIv = countsFromZero ? firstOf(iv, 4) + Bytes(4) : iv;
      const Bytes cipher = encryptWithLibgcrypt(peer, peerMode, peerKey, peerIv, plain);
      // The seed grows by three per combination, so a failure that prints 9 is the third one,
      // AES-128 in CFB mode.
      EXPECT_EQ(runCipher(id, mode, key, iv, plain, 701), cipher) << seed;
      EXPECT_EQ(runCipher(id, decrypting(mode), key, iv, cipher, 701), plain) << seed;
    }
  }
}

TEST(AgainstLibgcrypt, Rc4WithEveryKeySize) {
  for (uint32_t size = 5; size <= 32; ++size) {
    const Bytes key = noise(size, size), plain = noise(600, 1);
    EXPECT_EQ(runCipher(AlgorithmId::Rc4, ModeId::None, key, {}, plain, 77),
              encryptWithLibgcrypt(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key, {}, plain));
  }
}

// An empty `hmacKey` selects the plain digest, so this helper cannot compute an HMAC with an empty
// key.
Bytes digestWithLibgcrypt(int algorithm, const Bytes& data, const Bytes& hmacKey = {}) {
  gcry_check_version(nullptr);
  gcry_md_hd_t hash = nullptr;
  EXPECT_EQ(gcry_md_open(&hash, algorithm, hmacKey.empty() ? 0 : GCRY_MD_FLAG_HMAC), 0u);
  if (!hmacKey.empty()) gcry_md_setkey(hash, hmacKey.data(), hmacKey.size());
  gcry_md_write(hash, data.data(), data.size());
  const uint8_t* digest = gcry_md_read(hash, algorithm);
  // The digest lies in memory of the handle and has to be copied before that is closed.
  Bytes result(digest, digest + gcry_md_get_algo_dlen(algorithm));
  gcry_md_close(hash);
  return result;
}

TEST(AgainstLibgcrypt, DigestsAndHmacsAtEveryLengthOverTwoBlocks) {
  const std::tuple<AlgorithmId, AlgorithmId, int> kHashes[] = {
      {AlgorithmId::Md5, AlgorithmId::HmacMd5, GCRY_MD_MD5},
      {AlgorithmId::Sha1, AlgorithmId::HmacSha1, GCRY_MD_SHA1},
      {AlgorithmId::Sha256, AlgorithmId::HmacSha256, GCRY_MD_SHA256},
      {AlgorithmId::Sha384, AlgorithmId::HmacSha384, GCRY_MD_SHA384},
      {AlgorithmId::Sha512, AlgorithmId::HmacSha512, GCRY_MD_SHA512}};
  for (const auto& [id, hmacId, peer] : kHashes) {
    const Container hash = create_VaultworkContainer(id), hmac = create_VaultworkContainer(hmacId);
    for (uint32_t size = 0; size <= 260; ++size) {
      // The key shrinks from 261 bytes to 1 as the data grows. It is never empty, and it covers
      // keys longer than a block, which HMAC hashes first.
      const Bytes data = noise(size, size), key = noise(261 - size, size + 1);
      Bytes digest(gcry_md_get_algo_dlen(peer));
      Collected mac;
      ASSERT_EQ(hash->digest.oneShot(hash.get(), data, digest.data()), PAXE_OK);
      ASSERT_EQ(digest, digestWithLibgcrypt(peer, data));
      ASSERT_EQ(hmac->mac.oneShot(hmac.get(), key, data, mac), PAXE_OK);
      ASSERT_EQ(mac.bytes(), digestWithLibgcrypt(peer, data, key));
    }
  }
}

}  // namespace
}  // namespace crypto
