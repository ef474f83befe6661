/*
 * Drives the C_ interface through one session and builds the key blobs that tests feed to it.
 * Setting up throws on failure, while the key and data operations leave their outcome in `result`
 * for the test to look at. Encryption, decryption and wrapping share `produce`, which sizes the
 * output and trims it.
 */
#include "crypto/client.h"

#include <algorithm>
#include <stdexcept>

#include "primitives/byte_order.h"

namespace test {
namespace {

using namespace crypto;

void require(Result result) {
  if (failed(result)) throw std::runtime_error(resultText(result));
}

// Writes a big-endian length of four bytes and the number right after it, without padding in
// front. The number must fit before the next component.
void putComponent(Bytes& blob, size_t offset, const Bytes& number) {
  primitives::storeBig<uint32_t>(&blob[offset], uint32_t(number.size()));
  std::ranges::copy(number, &blob[offset + 4]);
}

}  // namespace

Bytes ecBlob(const Bytes& d, const Bytes& x, const Bytes& y, uint32_t curve) {
  // The components start 76 bytes apart, which leaves each number at most 72 bytes after its
  // length.
  Bytes blob(240);
  primitives::storeBig<uint32_t>(&blob[8], curve);
  putComponent(blob, 12, d);
  putComponent(blob, 88, x);
  putComponent(blob, 164, y);
  return blob;
}

Bytes rsaBlob(const Bytes& d, const Bytes& e, const Bytes& n) {
  // Here `d` and `e` have 512 bytes each after their lengths; the blob goes on well past `n`.
  Bytes blob(4136);
  putComponent(blob, 8, d);
  putComponent(blob, 524, e);
  putComponent(blob, 1040, n);
  return blob;
}

CryptoClient::CryptoClient() {
  require(C_Initialize());
  require(C_OpenSession(&session));
}

CryptoClient::~CryptoClient() {
  // A test that stops the interface itself leaves nothing to stop here.
  static_cast<void>(C_Finalize());
}

Result CryptoClient::map(Role role, const Mechanism& m) {
  return C_ChangeCryptoMapping(session, role, m.family, m.mode, m.padding, m.keySize, m.engine);
}

void CryptoClient::useSymmetric(const Mechanism& mechanism) {
  require(C_ChangeEncryptType(session, EncryptType::Symmetric));
  require(map(Role::Symmetric, mechanism));
}

void CryptoClient::useKeyPair(const Mechanism& mechanism) {
  require(C_ChangeEncryptType(session, EncryptType::Asymmetric));
  require(map(Role::KeyPair, mechanism));
}

KeyId CryptoClient::generate() {
  // A call that fails without writing a key thus yields kNoKey.
  KeyId key = kNoKey;
  result = C_GenerateKeyPair(session, &key);
  return key;
}

KeyId CryptoClient::unwrap(std::span<const uint8_t> blob, KeyId under) {
  KeyId key = kNoKey;
  result = C_UnwrapKey(session, under, blob.data(), uint32_t(blob.size()), &key);
  return key;
}

KeyId CryptoClient::derive(KeyId own, KeyId peer, KeySize size) {
  KeyId key = kNoKey;
  result = C_DeriveKeyEx(session, own, peer, size, &key);
  return key;
}

// Expects `result` to hold the outcome of the step before. If that failed, the call is skipped and
// its error kept. The output is cut to the length reported, or to nothing on failure.
Bytes CryptoClient::produce(size_t room, auto call) {
  Bytes output(room);
  uint32_t length = 0;
  if (!failed(result)) result = call(output.data(), &length);
  if (length > room) throw std::length_error("more output than there was room for");
  output.resize(failed(result) ? 0 : length);
  return output;
}

Bytes CryptoClient::wrap(KeyId key, KeyId under) {
  // Wrapping has no init step, so an old failure must be cleared or `produce` would skip the call.
  result = Result::Ok;
  return produce(kRsaBlobSize, [&](uint8_t* output, uint32_t* length) {
    return C_WrapKey(session, under, key, output, length);
  });
}

Bytes CryptoClient::encrypt(KeyId key, std::span<const uint8_t> plain, size_t extra) {
  result = C_EncryptInit(session, key);
  // Leaves room for a full block of padding: 15 bytes get 16, and 16 get 32.
  return produce((plain.size() / 16 + 1) * 16 + extra, [&](uint8_t* output, uint32_t* length) {
    return C_Encrypt(session, plain.data(), uint32_t(plain.size()), output, length);
  });
}

Bytes CryptoClient::decrypt(KeyId key, std::span<const uint8_t> cipher, size_t extra) {
  result = C_DecryptInit(session, key);
  return produce(cipher.size() + extra, [&](uint8_t* output, uint32_t* length) {
    return C_Decrypt(session, cipher.data(), uint32_t(cipher.size()), output, length);
  });
}

}  // namespace test
