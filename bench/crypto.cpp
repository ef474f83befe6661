/*
 * Decrypts one ciphertext with C_Decrypt and with libgcrypt, 32 times a round, and times both.
 * They share the key bytes, so their outputs can be compared once the timing is over.
 */
#include <gcrypt.h>

#include <cstdlib>

#include "bench/row.h"
#include "crypto/client.h"

namespace bench {
namespace {

constexpr uint32_t kBlockSize = 1 << 20;
constexpr int kBlocksPerRound = 32;

Result measureDecryption() {
  unsetenv("KF_CRYPTO_IV");
  const test::Bytes iv = test::fromHex("000102030405060708090a0b0c0d0e0f");
  const test::Bytes keyBytes = test::noise(32, 1);
  // One byte short of a block, so that with its padding the ciphertext fills kBlockSize exactly. A
  // full MiB would grow by another 16 bytes.
  const test::Bytes plain = test::noise(kBlockSize - 1, 2);

  test::CryptoClient client;
  client.useSymmetric(test::aesCbc(crypto::KeySize::Bits256));
  const crypto::KeyId key = client.unwrap(keyBytes);
  const test::Bytes block = client.encrypt(key, plain);

  // libgcrypt initialises itself in this call, so it comes before the others.
  gcry_check_version(nullptr);
  gcry_cipher_hd_t peer = nullptr;
  require(!gcry_cipher_open(&peer, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CBC, 0) &&
              !gcry_cipher_setkey(peer, keyBytes.data(), keyBytes.size()),
          "libgcrypt refused the key");

  test::Bytes ours(kBlockSize), theirs(kBlockSize);
  const Result result = compare(
      [&] {
        for (int i = 0; i < kBlocksPerRound; ++i) {
          uint32_t length = 0;
          require(crypto::C_DecryptInit(client.session, key) == crypto::Result::Ok &&
                      crypto::C_Decrypt(client.session, block.data(), kBlockSize, ours.data(),
                                        &length) == crypto::Result::Ok &&
                      length == plain.size(),
                  "refused");
        }
      },
      [&] {
        for (int i = 0; i < kBlocksPerRound; ++i) {
          // Without this, CBC would chain on from the block decrypted before, and the first 16
          // bytes would come out wrong.
          gcry_cipher_setiv(peer, iv.data(), iv.size());
          gcry_cipher_decrypt(peer, theirs.data(), kBlockSize, block.data(), kBlockSize);
        }
      });
  gcry_cipher_close(peer);
  // This covers the whole buffers. libgcrypt leaves the padding byte at the end of `theirs`, so
  // `ours` must hold it too, behind the `length` bytes that count as plain text.
  require(ours == theirs, "the two disagree");
  return result;
}

}  // namespace

std::vector<Benchmark> cryptoBenchmarks() {
  return {{"C_Decrypt, AES-256-CBC, 32 blocks of 1 MiB", "libgcrypt", speedAtLeast(0.7),
           measureDecryption}};
}

}  // namespace bench
