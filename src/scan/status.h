// What every scan operation answers with.
#pragma once

#include <cstdint>

namespace KelvaneFramework::QTRXSDK {

// Version 14 of clang-format takes the attribute for the start of a braced value.
// clang-format off
enum class [[nodiscard]] QTRXStatus : uint32_t {
  SUCCESS = 0,
  CANCEL = 1,  // by the user's callback or by the device
  UNKNOWN_ERROR = 2,
  NO_DOCUMENT = 3,
  DOCUMENT_JAM = 4,
  COVER_OPEN = 5,
  LOCKED = 6,
  BUSY = 7,
  INVALID_AREA = 8,
  INVALID_PARAMETER = 9,
  SECURITY_ERROR = 10,
  INVALID_ID = 11,
  INVALID_PASSWORD = 12,
  AUTHENTICATION_ERROR = 13,
  USER_ID_OR_PASSWORD_IS_EMPTY = 14,
  NO_PERMISSION = 15,
  EXCEEDED_ACCOUNT_QUOTA = 16,
  ALREADY_SCAN_ALL_SPECIFIED_PAGES = 17,
  TIMEOUT = 18,      // nobody started the scan from the panel in time
  STATUS_BUSY = 19,  // the panel has not been pressed yet
  BANKNOTE = 20,
  DEVICE_ACCESS_ERROR = 21,
  DEVICE_IO_ERROR = 22,
  DEVICE_TIMEOUT = 23,
  NOT_SUPPORTED = 24,  // by the port
  NOT_SUPPORTED_BY_DEVICE = 25,
  PROTOCOL_ERROR = 26,
};
// clang-format on

// The enumerator's name; "UNDEFINED_ERROR" for any other value.
const char* QTRXStatusToText(QTRXStatus status);

}  // namespace KelvaneFramework::QTRXSDK
