/*
 * Ties a key to the session that holds it: session_ is set only while there is a key, and each
 * operation checks that before it goes through the session.
 */
#include "scan/cral/key.h"

#include <utility>

namespace KelvaneFramework::CrALSDK {

void SCrALKey::assign(SSharedPtr<Inner::SCrALSessionInstance> session,
                      const Inner::SCrALKeyInstance& key) {
  // The old key must be deleted through its own session, before session_ is replaced.
  reset();
  if (key.handle == crypto::kNoKey) return;
  session_ = std::move(session);
  key_ = key;
}

void SCrALKey::reset() {
  // deleteKey logs a failure, and the key is forgotten either way: a closed session has lost its
  // keys already.
  if (isValid()) static_cast<void>(session_->deleteKey(key_.handle));
  // This alone makes the object invalid; key_ keeps its old value, which isValid() does not look
  // at.
  session_.reset();
}

SCrALResult SCrALKey::wrapKey(std::span<uint8_t> output, uint32_t& produced) const {
  // Without a key, produced is left as the caller set it.
  return isValid() ? session_->wrapKey(key_, output, produced) : SCrALResult::MISUSE;
}

SCrALResult SCrALKey::symmetricEncrypt(std::span<const uint8_t> input, std::span<uint8_t> output,
                                       uint32_t& produced) const {
  return isValid() ? session_->symmetricEncrypt(key_, input, output, produced)
                   : SCrALResult::MISUSE;
}

SCrALResult SCrALKey::symmetricDecrypt(std::span<const uint8_t> input, std::span<uint8_t> output,
                                       uint32_t& produced) const {
  return isValid() ? session_->symmetricDecrypt(key_, input, output, produced)
                   : SCrALResult::MISUSE;
}

}  // namespace KelvaneFramework::CrALSDK
