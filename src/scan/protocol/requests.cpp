#include "scan/protocol/requests.h"

#include <algorithm>

#include "scan/log.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

// SET EXTENDED WINDOW PARAMETERS
constexpr Field<uint8_t> kTimeoutProtocol{4};
constexpr Field<uint8_t> kOrientation{6};
constexpr Field<uint8_t> kRawMode{7};
constexpr Field<uint8_t> kSbscMode{10};

// CHECK START EVENT
constexpr Field<uint16_t> kWaitSeconds{4};
constexpr Field<uint8_t> kAutoStart{6};
constexpr Field<uint8_t> kStartNow{7};

// EXCHANGE PUBLIC KEY
constexpr Field<uint8_t> kKeyLength{4};
constexpr size_t kKeyAt = 5;

// USER AUTHENTICATION
constexpr Field<uint8_t> kLoginKind{4};
constexpr Field<uint8_t> kGroupLogin{5};
constexpr Field<uint32_t> kUserIdLength{6};
constexpr size_t kUserIdAt = 10;
constexpr Field<uint32_t> kPasswordLength{154};
constexpr size_t kPasswordAt = 158;

enum class LoginKind : uint8_t { IdAndPassword, IdOnly, Token, PasswordOnly };

LoginKind loginKindOf(QTRXAccountingMode mode) {
  switch (mode) {
    case QTRXAccountingMode::ID_ONLY:
      return LoginKind::IdOnly;
    case QTRXAccountingMode::UP_TOKEN:
      return LoginKind::Token;
    case QTRXAccountingMode::PINCODE_PASSWORD:
      return LoginKind::PasswordOnly;
    default:
      return LoginKind::IdAndPassword;
  }
}

}  // namespace

QTRXSetExtendedWindowRequest::QTRXSetExtendedWindowRequest(bool timeoutProtocol,
                                                           QTRXOrientation orientation,
                                                           QTRXRawMode rawMode, bool sbscMode)
    : QTRXRequest(Opcode::SetExtendedWindow) {
  set(kTimeoutProtocol, timeoutProtocol);
  set(kOrientation, orientation);
  set(kRawMode, rawMode);
  set(kSbscMode, sbscMode);
}

void QTRXSetExtendedWindowRequest::log() const {
  KF_SCAN_LOG(Trace,
              "SET EXTENDED WINDOW PARAMETERS: SET \n"
              "        support timeout protocol: %ts\n"
              "        doc orientation:          %ts\n"
              "        scan raw mode:            %ts\n",
              get(kTimeoutProtocol) != 0 ? "YES" : "NO",
              toText(QTRXOrientation(get(kOrientation) == 1)),
              toText(QTRXRawMode(get(kRawMode) == 1)));
}

QTRXCheckStartEventRequest::QTRXCheckStartEventRequest(uint16_t waitSeconds,
                                                       bool autoStartFirstPage)
    : QTRXRequest(Opcode::CheckStartEvent) {
  set(kWaitSeconds, waitSeconds);
  set(kAutoStart, autoStartFirstPage);
}

void QTRXCheckStartEventRequest::setStartNow(bool startNow) { set(kStartNow, startNow); }

QTRXExchangeKeyRequest::QTRXExchangeKeyRequest(std::span<const uint8_t> publicKey)
    : QTRXRequest(Opcode::ExchangePublicKey) {
  set(kKeyLength, kKeySize);
  std::copy_n(publicKey.begin(), std::min(publicKey.size(), kKeySize), &bytes()[kKeyAt]);
}

QTRXUserAuthRequest::QTRXUserAuthRequest(QTRXAccountingMode mode, QTRXPermissionType permission,
                                         std::span<const uint8_t> userId,
                                         std::span<const uint8_t> password)
    : QTRXRequest(Opcode::UserAuthentication) {
  set(kLoginKind, loginKindOf(mode));
  set(kGroupLogin, permission == QTRXPermissionType::Group);
  set(kUserIdLength, userId.size());
  set(kPasswordLength, password.size());
  if (userId.size() > kUserIdRoom || password.size() > kPasswordRoom) return;
  std::ranges::copy(userId, &bytes()[kUserIdAt]);
  std::ranges::copy(password, &bytes()[kPasswordAt]);
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
