#pragma once

#include <vector>

#include "framework/device/device_port.h"

namespace KelvaneFramework::Common {

// A port over one that must be read in whole packets. A read shorter than a packet fetches one and
// is served from it; a longer read gets as many whole packets as it has room for.
class SPacketBasedDevicePort : public ISDevicePort {
 public:
  SDevicePortStatus open() override;
  bool isOpen() const override { return innerPort_ && innerPort_->isOpen(); }
  bool close() override;

  SDevicePortStatus write(std::span<const uint8_t> bytes, uint32_t& done,
                          std::chrono::milliseconds timeout) override;
  SDevicePortStatus read(std::span<uint8_t> buffer, uint32_t& done,
                         std::chrono::milliseconds timeout) override;
  SDevicePortStatus requestOnEndpointZero(const SControlRequest& request, std::span<uint8_t> data,
                                          uint32_t& done,
                                          std::chrono::milliseconds timeout) override;
  bool purge() override;

  bool getLocalIPv6Address(std::array<uint8_t, 16>& address) const override {
    return innerPort_ && innerPort_->getLocalIPv6Address(address);
  }
  bool getLocalIPv4Address(std::array<uint8_t, 4>& address) const override {
    return innerPort_ && innerPort_->getLocalIPv4Address(address);
  }
  bool getLocalEndpointText(TKFString& text) const override {
    return innerPort_ && innerPort_->getLocalEndpointText(text);
  }

 protected:
  // The port stays its caller's.
  void setInnerPort(ISDevicePort* port);

  // With 0, reads pass straight through.
  void setPacketSize(uint32_t size);

 private:
  void clearBuffer();
  SDevicePortStatus fetchPacket(std::chrono::milliseconds timeout);

  ISDevicePort* innerPort_ = nullptr;
  std::vector<uint8_t> packetBuffer_;
  size_t readPosition_ = 0;
  uint32_t packetSize_ = 0;
};

}  // namespace KelvaneFramework::Common
