#include "scan/cral/session.h"

#include <new>

namespace KelvaneFramework::CrALSDK {
namespace {

using Inner::kKeyPairMapping;
using Inner::SCrALKeyInstance;

crypto::KeySize keySizeOf(SCrALDerivation derivation) {
  switch (derivation) {
    case SCrALDerivation::Aes128:
      return crypto::KeySize::Bits128;
    case SCrALDerivation::Aes256:
      return crypto::KeySize::Bits256;
  }
  return crypto::KeySize::Bits40;  // which the interface refuses
}

}  // namespace

SCrALResult SCrALSession::open() {
  if (isOpened()) return SCrALResult::MISUSE;
  try {
    instance_ = SSharedPtr<Inner::SCrALSessionInstance>(new Inner::SCrALSessionInstance);
  } catch (const std::bad_alloc&) {
    return SCrALResult::UNKNOWN;
  }
  const SCrALResult result = instance_->open();
  if (result != SCrALResult::SUCCESS) instance_.reset();
  return result;
}

void SCrALSession::close() {
  if (isOpened()) instance_->close();
  instance_.reset();
}

SCrALResult SCrALSession::make(SCrALKey& key, const auto& maker) {
  if (!isOpened()) return SCrALResult::MISUSE;
  SCrALKeyInstance made;
  const SCrALResult result = maker(made);
  if (result == SCrALResult::SUCCESS) key.assign(instance_, made);
  return result;
}

SCrALResult SCrALSession::generateKeyPair(SCrALKey& key) {
  return make(key, [&](SCrALKeyInstance& made) {
    return instance_->generateKeyPair(kKeyPairMapping, made);
  });
}

SCrALResult SCrALSession::unwrapKey(std::span<const uint8_t> blob, SCrALKey& key) {
  return make(key, [&](SCrALKeyInstance& made) {
    return instance_->unwrapKey(kKeyPairMapping, blob, made);
  });
}

SCrALResult SCrALSession::deriveKey(const SCrALKey& privateKey, const SCrALKey& publicKey,
                                    SCrALDerivation derivation, SCrALKey& key) {
  if (!privateKey.isValid() || !publicKey.isValid()) return SCrALResult::MISUSE;
  return make(key, [&](SCrALKeyInstance& made) {
    return instance_->deriveKey(privateKey.key_, publicKey.key_, keySizeOf(derivation), made);
  });
}

}  // namespace KelvaneFramework::CrALSDK
