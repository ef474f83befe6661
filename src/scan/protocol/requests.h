// The long requests that have fields.
#pragma once

#include <cstdint>
#include <span>

#include "scan/protocol/frame.h"
#include "scan/settings.h"

namespace KelvaneFramework::QTRXSDK::Inner {

class QTRXSetExtendedWindowRequest : public QTRXRequest {
 public:
  QTRXSetExtendedWindowRequest(bool timeoutProtocol, QTRXOrientation orientation,
                               QTRXRawMode rawMode, bool sbscMode);

  void log() const;
};

class QTRXCheckStartEventRequest : public QTRXRequest {
 public:
  QTRXCheckStartEventRequest(uint16_t waitSeconds, bool autoStartFirstPage);

  // Tells the device that the application, not the panel, starts the scan.
  void setStartNow(bool startNow);
};

class QTRXExchangeKeyRequest : public QTRXRequest {
 public:
  static constexpr size_t kKeySize = 240;

  // A longer blob is cut.
  explicit QTRXExchangeKeyRequest(std::span<const uint8_t> publicKey);
};

class QTRXUserAuthRequest : public QTRXRequest {
 public:
  static constexpr size_t kUserIdRoom = 144;
  static constexpr size_t kPasswordRoom = 80;

  // Both are given encrypted. If either lacks room, only their lengths are sent.
  QTRXUserAuthRequest(QTRXAccountingMode mode, QTRXPermissionType permission,
                      std::span<const uint8_t> userId, std::span<const uint8_t> password);
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
