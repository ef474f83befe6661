#pragma once

#include <cstdint>

namespace KelvaneFramework::Common {

// What ports and devices answer.
// The formatter cannot yet read an attribute of an enum.
// clang-format off
enum class [[nodiscard]] SDevicePortStatus : uint32_t {
  SUCCESS = 0,
  UNKNOWN = 1,
  MISUSE = 2,  // no open port, or a bad call
  NOT_SUPPORTED = 3,
  ACCESS_ERROR = 4,
  TIMEOUT = 5,
  IO_ERROR = 6,
  // From a port: the connection is lost and must be dropped.
  // From a device or a wake-up: the callback has stopped the operation.
  CORRUPTED = 7,
};
// clang-format on

constexpr const char* SDevicePortStatusToText(SDevicePortStatus status) {
  constexpr const char* kTexts[] = {"SUCCESS",      "UNKNOWN", "MISUSE",   "NOT_SUPPORTED",
                                    "ACCESS_ERROR", "TIMEOUT", "IO_ERROR", "CORRUPTED"};
  return status <= SDevicePortStatus::CORRUPTED ? kTexts[uint32_t(status)] : "UNDEFINED";
}

}  // namespace KelvaneFramework::Common
