#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

#include "framework/base/kf_string.h"
#include "framework/device/port_status.h"

namespace KelvaneFramework::Common {

// The set-up fields of a USB control transfer.
struct SControlRequest {
  uint8_t requestType = 0;
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
};

// How many bytes of each transfer the ports show in the log.
constexpr uint32_t kTrafficBytesShown = 200;

// The byte channel to one scanner, made by its description. One thread at a time uses it.
class ISDevicePort {
 public:
  virtual ~ISDevicePort() = default;

  // Closes and destroys the port, and tells how the close went.
  virtual bool release() = 0;

  virtual SDevicePortStatus open() = 0;
  virtual bool isOpen() const = 0;
  virtual bool close() = 0;

  // Each may move fewer bytes than asked. A read that succeeds with none means the peer has closed.
  virtual SDevicePortStatus write(std::span<const uint8_t> bytes, uint32_t& done,
                                  std::chrono::milliseconds timeout) = 0;
  virtual SDevicePortStatus read(std::span<uint8_t> buffer, uint32_t& done,
                                 std::chrono::milliseconds timeout) = 0;

  virtual SDevicePortStatus requestOnEndpointZero(const SControlRequest& request,
                                                  std::span<uint8_t> data, uint32_t& done,
                                                  std::chrono::milliseconds timeout) = 0;

  // Drops input that the port has buffered.
  virtual bool purge() { return true; }

  // The local end of the connection; false where there is none of that kind.
  virtual bool getLocalIPv6Address(std::array<uint8_t, 16>&) const { return false; }
  virtual bool getLocalIPv4Address(std::array<uint8_t, 4>&) const { return false; }
  virtual bool getLocalEndpointText(TKFString&) const { return false; }
};

}  // namespace KelvaneFramework::Common
