#pragma once

#include <cstdint>
#include <span>

#include "framework/device/callback.h"
#include "framework/device/device.h"

namespace KelvaneFramework::Common {

// Recognises the answers that a USB scanner gives to a control request while it saves power, and
// wakes it.
class SMpsModeDetector {
 public:
  SMpsModeDetector(SDevice* device, const SControlRequest& wakeRequest)
      : device_(device), wakeRequest_(wakeRequest) {}

  static bool isNotSupportedAnswer(std::span<const uint8_t> answer);
  static bool isMpsModeAnswer(std::span<const uint8_t> answer);

  // Asks `callback`, which must not be null, after each timeout; CORRUPTED when it says stop.
  SDevicePortStatus wakeUP(ISCallback* callback);

 private:
  static SDevicePortStatus checkAnswer(std::span<const uint8_t> answer, uint32_t size);

  SDevice* device_;
  SControlRequest wakeRequest_;
};

}  // namespace KelvaneFramework::Common
