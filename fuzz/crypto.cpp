// All that a scanner can send to the cryptographic interface. The first byte chooses what the rest
// is: a key blob followed by a ciphertext, or a symmetric key followed by one.

#include <algorithm>
#include <cstdlib>

#include "crypto/client.h"
#include "primitives/byte_reader.h"

namespace {

using namespace crypto;
using primitives::ByteReader;
using test::Bytes;
using test::CryptoClient;

template <typename T, size_t Count>
T choose(ByteReader& input, const T (&choices)[Count]) {
  return choices[input.u8() % Count];
}

void check(bool condition) {
  if (!condition) std::abort();
}

// In a buffer of its own, so that reading past it shows.
Bytes take(ByteReader& input, size_t size) {
  const auto bytes = input.take(std::min(size, input.remaining()));
  return {bytes.begin(), bytes.end()};
}

void decryptRest(CryptoClient& client, KeyId key, ByteReader& input) {
  const Bytes data = take(input, input.remaining());
  client.decrypt(key, data);
  const Bytes cipher = client.encrypt(key, data);
  if (cipher.size() < 16) return;

  // ARIA gives text back, which ends at its first zero.
  const Bytes plain = client.decrypt(key, cipher);
  check(plain == data || plain == Bytes(data.begin(), std::ranges::find(data, 0)));
}

void exchangeKeys(CryptoClient& client, ByteReader& input) {
  const KeySize size = choose(input, {KeySize::Bits128, KeySize::Bits192, KeySize::Bits256});
  client.useKeyPair(test::kEcdh);
  const KeyId own = client.unwrap(test::ecBlob(test::noise(20, 1), {}, {}));
  const KeyId peer = client.unwrap(take(input, kEcBlobSize));
  client.wrap(peer);
  client.derive(peer, peer, size);

  const size_t keysBefore = storedKeyCount();
  const KeyId key = client.derive(own, peer, size);
  check(storedKeyCount() == keysBefore + (failed(client.result) ? 0 : 1));
  client.useSymmetric(test::aesCbc(size));
  decryptRest(client, key, input);
}

void useAnyCipher(CryptoClient& client, ByteReader& input) {
  Mechanism mechanism = {
      choose(input, {Family::Aes, Family::Aria, Family::Des, Family::Tdes, Family::Rc4}),
      choose(input, {Mode::Ecb, Mode::Cbc, Mode::Cfb, Mode::Ofb, Mode::Ctr}),
      choose(input, {Padding::Default, Padding::None, Padding::Pkcs7})};
  const Bytes key = take(input, input.u8());
  mechanism.keySize = CrAL_BitsToKeySizeCode(8 * key.size());
  mechanism.engine = mechanism.family == Family::Aria ? Engine::Aria : Engine::Core;
  // A refused mechanism leaves the one before it, which is as good an input to drive.
  static_cast<void>(client.map(Role::Symmetric, mechanism));
  decryptRest(client, client.unwrap(key), input);
}

void useRsaBlob(CryptoClient& client, ByteReader& input) {
  constexpr size_t kModulusSize = 64;
  client.useKeyPair({Family::Rsa, Mode::None, choose(input, {Padding::None, Padding::Oaep}),
                     KeySize::Bits512, Engine::Core});
  const Bytes data = take(input, input.u8());
  Bytes blob = take(input, kRsaBlobSize);
  blob.resize(kRsaBlobSize);

  const KeyId key = client.unwrap(blob);
  client.wrap(key);
  client.encrypt(key, data, kModulusSize);
  client.decrypt(key, data, kModulusSize);
  client.unwrap(data, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input({data, size});
  CryptoClient client;
  choose(input, {exchangeKeys, useAnyCipher, useRsaBlob})(client, input);
  return 0;
}
