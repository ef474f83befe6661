#pragma once

#include <cstdint>
#include <span>

#include "framework/base/shared_ptr.h"
#include "scan/cral/key.h"

namespace KelvaneFramework::CrALSDK {

enum class SCrALDerivation : uint32_t { Aes128, Aes256 };

// Makes the keys of a key agreement. Copies share one session, and one thread at a time uses them.
// It opens only while the framework is started.
class SCrALSession {
 public:
  SCrALResult open();  // MISUSE when it is opened already
  void close();
  bool isOpened() const { return bool(instance_); }

  // MISUSE unless the session is opened and the keys given are valid. A failure leaves `key` alone.
  SCrALResult generateKeyPair(SCrALKey& key);
  SCrALResult unwrapKey(std::span<const uint8_t> blob, SCrALKey& key);
  SCrALResult deriveKey(const SCrALKey& privateKey, const SCrALKey& publicKey,
                        SCrALDerivation derivation, SCrALKey& key);

 private:
  SCrALResult make(SCrALKey& key, const auto& maker);

  SSharedPtr<Inner::SCrALSessionInstance> instance_;
};

}  // namespace KelvaneFramework::CrALSDK
