/*
 * Declares the device port that talks to a scanner over TCP. Its settings are copied at
 * construction and nothing is connected until open; from then on the socket alone decides whether
 * the port counts as open.
 */
#pragma once

#include <optional>

#include "framework/device/device_info.h"
#include "framework/device/device_port.h"
#include "framework/net/socket.h"

namespace KelvaneFramework::Common::Net {

// One TCP connection to a network scanner. It does not reconnect by itself.
class STCPDevicePort final : public ISDevicePort {
 public:
  explicit STCPDevicePort(const STCPDeviceInfo& info) : info_(info) {}

  bool release() override;
  SDevicePortStatus open() override;
  bool isOpen() const override { return socket_.isOpen(); }
  bool close() override;

  SDevicePortStatus write(std::span<const uint8_t> bytes, uint32_t& done,
                          std::chrono::milliseconds timeout) override;
  SDevicePortStatus read(std::span<uint8_t> buffer, uint32_t& done,
                         std::chrono::milliseconds timeout) override;
  SDevicePortStatus requestOnEndpointZero(const SControlRequest&, std::span<uint8_t>, uint32_t&,
                                          std::chrono::milliseconds) override;

  bool getLocalIPv6Address(std::array<uint8_t, 16>& address) const override;
  bool getLocalIPv4Address(std::array<uint8_t, 4>& address) const override;
  bool getLocalEndpointText(TKFString& text) const override;

 private:
  // Empty when the socket can't tell its local endpoint; the three public address getters all rest
  // on this.
  std::optional<NetSDK::SIPAddress> localAddress() const;
  bool copyLocalAddress(std::span<uint8_t> bytes) const;

  STCPDeviceInfo info_;
  // No separate open flag is kept, so isOpen can't disagree with the socket.
  NetSDK::SStreamSocket socket_;
};

}  // namespace KelvaneFramework::Common::Net
