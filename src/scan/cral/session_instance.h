// One session of the cryptographic interface, and the handles of the keys that are made in it. The
// keys themselves never leave the interface.
#pragma once

#include <cstdint>
#include <span>

#include "crypto/interface.h"
#include "framework/base/shared_ptr.h"
#include "scan/cral/result.h"

namespace KelvaneFramework::CrALSDK {

inline constexpr uint32_t kCipherBlockSize = 16;

// Padding adds at least one byte.
constexpr uint32_t paddedSize(uint32_t size) {
  return (size / kCipherBlockSize + 1) * kCipherBlockSize;
}

namespace Inner {

// The mechanisms that a key is used with.
struct CryptoMapping {
  crypto::Role role;
  crypto::Family family;
  crypto::Mode mode;
  crypto::Padding padding;
  crypto::KeySize keySize;
  crypto::Engine engine;

  uint32_t wrappedSize() const;

  bool operator==(const CryptoMapping&) const = default;
};

inline constexpr CryptoMapping kKeyPairMapping = {
    crypto::Role::KeyPair,    crypto::Family::Ecdh,     crypto::Mode::None,
    crypto::Padding::Default, crypto::KeySize::Bits160, crypto::Engine::Core};

struct SCrALKeyInstance {
  crypto::KeyId handle = crypto::kNoKey;
  CryptoMapping mapping{};
};

// One thread at a time uses it. While it is closed, every operation but open answers MISUSE.
class SCrALSessionInstance : private SNoncopyable {
 public:
  ~SCrALSessionInstance() { close(); }

  SCrALResult open();
  void close();  // the keys stay in the store

  SCrALResult changeEncryptType(crypto::EncryptType type);
  SCrALResult changeCryptoMapping(const CryptoMapping& mapping);

  SCrALResult generateKeyPair(const CryptoMapping& mapping, SCrALKeyInstance& key);
  SCrALResult unwrapKey(const CryptoMapping& mapping, std::span<const uint8_t> blob,
                        SCrALKeyInstance& key);
  SCrALResult deriveKey(const SCrALKeyInstance& privateKey, const SCrALKeyInstance& publicKey,
                        crypto::KeySize keySize, SCrALKeyInstance& key);
  SCrALResult deleteKey(crypto::KeyId key);

  // An output that is too small for the longest result is INVALID_PARAMETER.
  SCrALResult wrapKey(const SCrALKeyInstance& key, std::span<uint8_t> output, uint32_t& produced);
  SCrALResult symmetricEncrypt(const SCrALKeyInstance& key, std::span<const uint8_t> input,
                               std::span<uint8_t> output, uint32_t& produced);
  SCrALResult symmetricDecrypt(const SCrALKeyInstance& key, std::span<const uint8_t> input,
                               std::span<uint8_t> output, uint32_t& produced);

 private:
  struct Cipher;

  bool isClosed() const { return handle_ == crypto::kNoSession; }
  SCrALResult useMapping(const char* operation, const CryptoMapping& mapping);
  SCrALResult useTypeAndMapping(const char* operation, const CryptoMapping& mapping);
  SCrALResult run(const Cipher& cipher, const SCrALKeyInstance& key, std::span<const uint8_t> input,
                  std::span<uint8_t> output, uint32_t& produced);

  crypto::SessionHandle handle_ = crypto::kNoSession;
};

}  // namespace Inner
}  // namespace KelvaneFramework::CrALSDK
