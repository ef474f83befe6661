#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "framework/device/callback.h"
#include "framework/device/device_info.h"
#include "framework/device/device_port.h"

namespace KelvaneFramework::Common {

namespace Inner {
class SDeviceImpl;
}

using SDeviceBuffer = std::span<const uint8_t>;

// One scanner: moves bytes through its port in portions, with the time limits and retries of its
// description. One thread at a time uses it.
//
//   Closed --open--> Open --the port answers CORRUPTED--> Broken
//      ^---- close ---+------------------------------------'
//
// A broken device still counts as open, so that its owner closes it; its transfers give IO_ERROR.
// A device for which there was no memory answers UNKNOWN, false or null to everything.
class SDevice {
 public:
  SDevice();
  ~SDevice();

  // Does nothing when the device is open already.
  SDevicePortStatus open(const ISDeviceInfo& info);
  bool isOpen() const;
  bool close();

  // Only a timeout is retried. The counts tell what was moved, also after a failure.
  SDevicePortStatus write(std::span<const SDeviceBuffer> buffers, uint32_t& written,
                          bool withRetries);

  // Writes `buffers`, then fills all of `reply`. A peer that closes before that gives UNKNOWN.
  SDevicePortStatus writeRead(std::span<const SDeviceBuffer> buffers, std::span<uint8_t> reply,
                              uint32_t& read, bool withRetries);

  SDevicePortStatus requestOnEndPointZero(const SControlRequest& request, std::span<uint8_t> data,
                                          uint32_t& transferred, std::chrono::milliseconds timeout,
                                          bool withRetries);

  // Holds until the device is closed.
  bool setErrorRetryCount(uint32_t count);

  ISDeviceCallback* getCallback() const;

 private:
  std::unique_ptr<Inner::SDeviceImpl> impl_;
};

}  // namespace KelvaneFramework::Common
