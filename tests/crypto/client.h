// A caller of the cryptographic interface, as tests, the fuzz target and the benchmark need one.
#pragma once

#include <span>

#include "crypto/interface.h"
#include "crypto/interface/mapping.h"
#include "support/bytes.h"

namespace test {

inline constexpr crypto::Mechanism kEcdh = {.family = crypto::Family::Ecdh,
                                            .keySize = crypto::KeySize::Bits160,
                                            .engine = crypto::Engine::Core};

// What scans are encrypted with.
constexpr crypto::Mechanism aesCbc(crypto::KeySize size) {
  return {crypto::Family::Aes, crypto::Mode::Cbc, crypto::Padding::Pkcs7, size,
          crypto::Engine::Core};
}

// Laid out by hand. The numbers may be empty.
Bytes ecBlob(const Bytes& d, const Bytes& x, const Bytes& y, uint32_t curve = 0);
Bytes rsaBlob(const Bytes& d, const Bytes& e, const Bytes& n);

// Starts the interface and opens a session, for as long as it lives. What a member gives is empty
// when a call fails, and `result` tells why.
class CryptoClient {
 public:
  CryptoClient();
  CryptoClient(const CryptoClient&) = delete;
  CryptoClient& operator=(const CryptoClient&) = delete;
  ~CryptoClient();

  crypto::Result map(crypto::Role role, const crypto::Mechanism& mechanism);

  // Both also choose the encrypt type, and throw when the mechanism is refused.
  void useSymmetric(const crypto::Mechanism& mechanism);
  void useKeyPair(const crypto::Mechanism& mechanism);

  crypto::KeyId generate();
  crypto::KeyId unwrap(std::span<const uint8_t> blob, crypto::KeyId under = crypto::kNoKey);
  crypto::KeyId derive(crypto::KeyId own, crypto::KeyId peer, crypto::KeySize size);
  Bytes wrap(crypto::KeyId key, crypto::KeyId under = crypto::kNoKey);

  // The output has exactly the room that a symmetric cipher may use, plus `extra`.
  Bytes encrypt(crypto::KeyId key, std::span<const uint8_t> plain, size_t extra = 0);
  Bytes decrypt(crypto::KeyId key, std::span<const uint8_t> cipher, size_t extra = 0);

  crypto::SessionHandle session = crypto::kNoSession;
  crypto::Result result = crypto::Result::Ok;

 private:
  Bytes produce(size_t room, auto call);
};

}  // namespace test
