/*
 * Encrypts and decrypts whole messages with AES-128 or AES-256, chosen by the length of the key.
 */
#include "simulator/cipher.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/nettle-meta.h>

#include <algorithm>

namespace simulator {
namespace {

// Only one key schedule is in use at a time, and decrypt passes the address of the union to
// whichever cipher it picked.
union Schedule {
  aes128_ctx aes128;
  aes256_ctx aes256;
};

}  // namespace

Bytes Cipher::encrypt(ByteView plain) const {
  // There is always padding: 30 bytes get 2, and 32 bytes get a full block of 16. The buffer
  // starts out filled with that number, and the message is copied over its front.
  const size_t padding = AES_BLOCK_SIZE - plain.size() % AES_BLOCK_SIZE;
  Bytes data(plain.size() + padding, static_cast<uint8_t>(padding));
  std::copy(plain.begin(), plain.end(), data.begin());

  Schedule schedule;
  // CBC overwrites the vector it is given, so it works on a copy and iv stays ready for the next
  // message.
  Iv chain = iv;
  if (key.size() == AES128_KEY_SIZE) {
    aes128_set_encrypt_key(&schedule.aes128, key.data());
    cbc_aes128_encrypt(&schedule.aes128, chain.data(), data.size(), data.data(), data.data());
  } else {
    aes256_set_encrypt_key(&schedule.aes256, key.data());
    cbc_aes256_encrypt(&schedule.aes256, chain.data(), data.size(), data.data(), data.data());
  }
  return data;
}

std::optional<Bytes> Cipher::decrypt(ByteView encrypted) const {
  if (encrypted.empty() || encrypted.size() % AES_BLOCK_SIZE != 0) return std::nullopt;
  const nettle_cipher& aes = key.size() == AES128_KEY_SIZE ? nettle_aes128 : nettle_aes256;
  Schedule schedule;
  aes.set_decrypt_key(&schedule, key.data());
  Iv chain = iv;
  Bytes data(encrypted.size());
  cbc_decrypt(&schedule, aes.decrypt, AES_BLOCK_SIZE, chain.data(), data.size(), data.data(),
              encrypted.data());

  const uint8_t padding = data.back();
  // The range is checked first, so that counting back from the end stays inside the data.
  if (padding == 0 || padding > AES_BLOCK_SIZE ||
      std::count(data.end() - padding, data.end(), padding) != padding) {
    return std::nullopt;
  }
  data.resize(data.size() - padding);
  return data;
}

}  // namespace simulator
