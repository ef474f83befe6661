// What long operations ask between their steps. In both interfaces true means go on.
#pragma once

#include <chrono>
#include <cstdint>

#include "framework/device/port_status.h"

namespace KelvaneFramework::Common {

// Both are zero when the operation only asks whether it is cancelled.
struct SCallbackProgress {
  std::chrono::milliseconds elapsed{0};
  std::chrono::milliseconds limit{0};
};

class ISCallback {
 public:
  virtual ~ISCallback() = default;
  virtual bool invoke(const SCallbackProgress* progress) = 0;
};

class ISDeviceCallback {
 public:
  virtual ~ISDeviceCallback() = default;
  virtual bool onProgress(SDevicePortStatus statusSoFar, uint32_t bytesDone, uint32_t bytesInAll,
                          std::chrono::milliseconds elapsed, std::chrono::milliseconds limit) = 0;
};

}  // namespace KelvaneFramework::Common
