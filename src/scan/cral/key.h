#pragma once

#include <cstdint>
#include <span>

#include "framework/base/shared_ptr.h"
#include "scan/cral/session_instance.h"

namespace KelvaneFramework::CrALSDK {

// Owns one key in the store of the cryptographic interface, or none. It can delete the key only
// while the session that made it is open, so reset it before that session is closed.
class SCrALKey : private SNoncopyable {
 public:
  ~SCrALKey() { reset(); }

  void assign(SSharedPtr<Inner::SCrALSessionInstance> session, const Inner::SCrALKeyInstance& key);
  void reset();
  bool isValid() const { return bool(session_); }

  // The room that the three operations below need; 1 without a key.
  uint32_t wrappedSize() const { return isValid() ? key_.mapping.wrappedSize() : 1; }
  uint32_t encryptedSize(uint32_t size) const { return isValid() ? paddedSize(size) : 1; }
  uint32_t decryptedSize(uint32_t size) const { return isValid() ? size : 1; }

  // MISUSE without a key. Wrapping writes a key pair's public part into an output of zeros.
  SCrALResult wrapKey(std::span<uint8_t> output, uint32_t& produced) const;
  SCrALResult symmetricEncrypt(std::span<const uint8_t> input, std::span<uint8_t> output,
                               uint32_t& produced) const;
  SCrALResult symmetricDecrypt(std::span<const uint8_t> input, std::span<uint8_t> output,
                               uint32_t& produced) const;

 private:
  friend class SCrALSession;

  SSharedPtr<Inner::SCrALSessionInstance> session_;  // empty without a key
  Inner::SCrALKeyInstance key_;
};

}  // namespace KelvaneFramework::CrALSDK
