/*
 * Agrees a shared key with the device and uses it to send the user's credentials in encrypted
 * form. authenticateUser runs the steps in order and stops at the first failure: the exchange of
 * public keys, the derivation of sharedKey_, then the credentials if the device authenticates. The
 * later steps rely on the keys that the earlier ones left in the members. end drops the keys and
 * closes the CrAL session, and a new exchange begins with it.
 */
#include "scan/session/login.h"

#include <vector>

#include "scan/log.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

using CrALSDK::SCrALDerivation;
using CrALSDK::SCrALKey;
using CrALSDK::SCrALResult;
using enum QTRXStatus;

struct Credential {
  const char* name;
  const char* nameWhenIgnored;
  const char* whenTooLong;
  uint32_t longest;
};
constexpr Credential kUserId = {"user id", "user_id", "length exceed limit", 129};
constexpr Credential kPassword = {"password", "password", "size exceeds the limit", 64};

// Unused text is ignored with a warning, Optional text may be empty, Required text may not.
enum class Need { Unused, Optional, Required };

Need userIdNeed(QTRXAccountingMode mode) {
  return mode == QTRXAccountingMode::PINCODE_PASSWORD ? Need::Unused : Need::Required;
}

// With PINCODE_PASSWORD the user id is unused and an empty password is accepted; ID_ONLY and
// UP_TOKEN need just the user id.
Need passwordNeed(QTRXAccountingMode mode) {
  if (mode == QTRXAccountingMode::ID_ONLY || mode == QTRXAccountingMode::UP_TOKEN) {
    return Need::Unused;
  }
  return mode == QTRXAccountingMode::PINCODE_PASSWORD ? Need::Optional : Need::Required;
}

// Leaves `encrypted` empty when there is nothing to send.
QTRXStatus encrypt(const Credential& credential, Need need, const TKFSecretString& text,
                   const SCrALKey& key, std::vector<uint8_t>& encrypted) {
  if (text.empty()) {
    if (need != Need::Required) return SUCCESS;
    KF_SCAN_LOG(Trace, "[ERROR]: authenticateUser: %ts is empty", credential.name);
    return USER_ID_OR_PASSWORD_IS_EMPTY;
  }
  if (need == Need::Unused) {
    KF_SCAN_LOG(Warn, "authenticateUser: %ts is not empty, ignored", credential.nameWhenIgnored);
    return SUCCESS;
  }
  // The limit itself is accepted: a password of length 64 passes and one of 65 gives
  // INVALID_PARAMETER.
  if (text.length() > credential.longest) {
    KF_SCAN_LOG(Trace, "[ERROR]: authenticateUser: %ts %ts (%d)", credential.name,
                credential.whenTooLong, credential.longest);
    return INVALID_PARAMETER;
  }

  const std::span plain(reinterpret_cast<const uint8_t*>(text.c_str()), text.length());
  // The buffer gets the size that the key announces for this length and is cut to the count really
  // produced afterwards, so that no unused tail is sent.
  encrypted.resize(key.encryptedSize(text.length()));
  uint32_t produced = 0;
  if (key.symmetricEncrypt(plain, encrypted, produced) != SCrALResult::SUCCESS) {
    KF_SCAN_LOG(Trace, "[ERROR]: authenticateUser: cannot encrypt %ts", credential.name);
    return SECURITY_ERROR;
  }
  encrypted.resize(produced);
  return SUCCESS;
}

bool failed(SCrALResult result, const char* step) {
  if (result == SCrALResult::SUCCESS) return false;
  KF_SCAN_LOG(Trace, "[ERROR]: authenticateUser: Cannot %ts", step);
  return true;
}

// Maps the device's verdict to a status. A value outside the listed ones ends in SECURITY_ERROR,
// so an unknown answer does not count as a login.
QTRXStatus statusOf(QTRXAuthResult result) {
  switch (result) {
    case QTRXAuthResult::SUCCESS:
      return SUCCESS;
    case QTRXAuthResult::INVALID_ID:
      return INVALID_ID;
    case QTRXAuthResult::INVALID_PASSWORD:
      return INVALID_PASSWORD;
    case QTRXAuthResult::NO_PERMISSION:
      return NO_PERMISSION;
    case QTRXAuthResult::INSUFFICIENT_QUOTA:
      return EXCEEDED_ACCOUNT_QUOTA;
    case QTRXAuthResult::AUTHENTICATION_ERROR:
      return AUTHENTICATION_ERROR;
  }
  return SECURITY_ERROR;
}

}  // namespace

QTRXStatus Login::authenticateUser(const QTRXCapabilities& device,
                                   const QTRXScanParameters& parameters) {
  // Credentials travel under the shared key, so a device with authentication alone still needs the
  // key agreement. A device with encryption alone is done after the derivation.
  if (!device.encryptionSupported && !device.authenticationSupported) return SUCCESS;
  QTRXStatus status = exchangeKeys();
  if (status == SUCCESS) status = deriveKey(device.encryptionMode);
  if (status == SUCCESS && device.authenticationSupported) status = sendCredentials(parameters);
  return status;
}

// The keys go before the session they were made in, the same order as in destruction.
void Login::end() {
  sharedKey_.reset();
  deviceKey_.reset();
  ownKey_.reset();
  session_.close();
}

QTRXStatus Login::exchangeKeys() {
  // Drops the keys of an earlier job, so a failure below leaves none of them in place.
  end();
  if (failed(session_.open(), "open CrAL session") ||
      failed(session_.generateKeyPair(ownKey_), "generate key")) {
    return SECURITY_ERROR;
  }
  std::vector<uint8_t> blob(ownKey_.wrappedSize());
  uint32_t blobSize = 0;
  if (failed(ownKey_.wrapKey(blob, blobSize), "wrap key")) return SECURITY_ERROR;

  QTRXExchangeKeyReply reply;
  const QTRXStatus status =
      protocol_.exchangePublicKey(QTRXExchangeKeyRequest(std::span(blob).first(blobSize)), reply);
  if (status != SUCCESS) return status;
  return failed(session_.unwrapKey(reply.publicKey(), deviceKey_), "unwrap key") ? SECURITY_ERROR
                                                                                 : SUCCESS;
}

QTRXStatus Login::deriveKey(QTRXEncryptionMode mode) {
  // Tested first because the choice below treats anything but AES_256 as AES-128.
  if (mode != QTRXEncryptionMode::_AES_128 && mode != QTRXEncryptionMode::AES_256) {
    KF_SCAN_LOG(Trace, "[ERROR]: QTRXSessionImpl::authenticateUser: unknown encryption mode");
    return SECURITY_ERROR;
  }
  const auto derivation =
      mode == QTRXEncryptionMode::AES_256 ? SCrALDerivation::Aes256 : SCrALDerivation::Aes128;
  const SCrALResult result = session_.deriveKey(ownKey_, deviceKey_, derivation, sharedKey_);
  return failed(result, "derive key") ? SECURITY_ERROR : SUCCESS;
}

QTRXStatus Login::sendCredentials(const QTRXScanParameters& parameters) {
  const QTRXAccountingMode mode = parameters.accountingMode;
  std::vector<uint8_t> userId;
  // Both texts are checked and encrypted before anything is sent, so a password that is refused
  // here costs no command.
  QTRXStatus status = encrypt(kUserId, userIdNeed(mode), parameters.userId, sharedKey_, userId);
  if (status != SUCCESS) return status;
  std::vector<uint8_t> password;
  status = encrypt(kPassword, passwordNeed(mode), parameters.password, sharedKey_, password);
  if (status != SUCCESS) return status;

  QTRXAuthResult result{};
  status =
      protocol_.userAuthentication({mode, parameters.permissionType, userId, password}, result);
  return status == SUCCESS ? statusOf(result) : status;
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
