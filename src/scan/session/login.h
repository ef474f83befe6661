#pragma once

#include "scan/capabilities.h"
#include "scan/cral/session.h"
#include "scan/parameters.h"
#include "scan/protocol/protocol.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// The key agreement and the login of one job, and the keys that they leave.
class Login {
 public:
  explicit Login(QTRXProtocol& protocol) : protocol_(protocol) {}

  // Does as much of the two as the device asks for, which may be nothing.
  QTRXStatus authenticateUser(const QTRXCapabilities& device, const QTRXScanParameters& parameters);

  // Deletes the keys.
  void end();

  // Valid once a key has been agreed.
  const CrALSDK::SCrALKey& sharedKey() const { return sharedKey_; }

 private:
  QTRXStatus exchangeKeys();
  QTRXStatus deriveKey(QTRXEncryptionMode mode);
  QTRXStatus sendCredentials(const QTRXScanParameters& parameters);

  QTRXProtocol& protocol_;
  CrALSDK::SCrALSession session_;  // before the keys, which must be destroyed first
  CrALSDK::SCrALKey ownKey_;
  CrALSDK::SCrALKey deviceKey_;
  CrALSDK::SCrALKey sharedKey_;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
