/*
 * Turns a status code into text by using its value as the index into a fixed table.
 */
#include "scan/status.h"

#include "scan/names.h"

namespace KelvaneFramework::QTRXSDK {

const char* QTRXStatusToText(QTRXStatus status) {
  // The order must match the values in the header without a gap: DEVICE_TIMEOUT is 23 and stands
  // at index 23. The last index is 26, so 27 gives "UNDEFINED_ERROR".
  static constexpr const char* kNames[] = {
      "SUCCESS",
      "CANCEL",
      "UNKNOWN_ERROR",
      "NO_DOCUMENT",
      "DOCUMENT_JAM",
      "COVER_OPEN",
      "LOCKED",
      "BUSY",
      "INVALID_AREA",
      "INVALID_PARAMETER",
      "SECURITY_ERROR",
      "INVALID_ID",
      "INVALID_PASSWORD",
      "AUTHENTICATION_ERROR",
      "USER_ID_OR_PASSWORD_IS_EMPTY",
      "NO_PERMISSION",
      "EXCEEDED_ACCOUNT_QUOTA",
      "ALREADY_SCAN_ALL_SPECIFIED_PAGES",
      "TIMEOUT",
      "STATUS_BUSY",
      "BANKNOTE",
      "DEVICE_ACCESS_ERROR",
      "DEVICE_IO_ERROR",
      "DEVICE_TIMEOUT",
      "NOT_SUPPORTED",
      "NOT_SUPPORTED_BY_DEVICE",
      "PROTOCOL_ERROR",
  };
  return nameOf(status, kNames, "UNDEFINED_ERROR");
}

}  // namespace KelvaneFramework::QTRXSDK
