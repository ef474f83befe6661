/*
 * Carries a scanner's traffic over one stream socket and turns the network layer's statuses into
 * those of a device port. Open resolves the configured address and connects; read and write then
 * need that open socket and answer MISUSE without it. The same connection error means a refused
 * access while opening but a lost connection during a transfer.
 */
#include "framework/device/tcp_port.h"

#include <algorithm>

#include "framework/log/logger.h"
#include "framework/net/resolver.h"

namespace KelvaneFramework::Common::Net {
namespace {

using NetSDK::SNetStatus;
using std::chrono::milliseconds;
using enum SDevicePortStatus;

SDevicePortStatus openStatus(SNetStatus status) {
  switch (status) {
    case SNetStatus::Success:
      return SUCCESS;
    case SNetStatus::Misuse:
      return MISUSE;
    case SNetStatus::NotSupported:
      return NOT_SUPPORTED;
    case SNetStatus::AddressError:
    case SNetStatus::ConnectionError:
      return ACCESS_ERROR;
    case SNetStatus::Timeout:
      return TIMEOUT;
    // Statuses without a counterpart here, and ones added later, end as UNKNOWN.
    default:
      return UNKNOWN;
  }
}

// CORRUPTED tells the caller to drop the connection. Read and write do not call close themselves,
// so that is left to the caller.
SDevicePortStatus transferStatus(SNetStatus status) {
  return status == SNetStatus::ConnectionError ? CORRUPTED : openStatus(status);
}

}  // namespace

bool STCPDevicePort::release() {
  // The result is kept in a local, since no member may be relied on once destroyPort has been
  // given this port.
  const bool closed = close();
  info_.destroyPort(this);
  return closed;
}

SDevicePortStatus STCPDevicePort::open() {
  // A second open keeps the present connection and does not look the address up again.
  if (isOpen()) {
    KF_LOG(kLogTcpPort, Trace, "SUCCESS: STCPDevicePort::open (already open)");
    return SUCCESS;
  }
  if (info_.address.empty()) {
    KF_LOG(kLogTcpPort, Trace, "ERROR: STCPDevicePort::open (ip address wrong)");
    return MISUSE;
  }

  NetSDK::SResolvedEntry entry;
  const NetSDK::SResolver resolver(NetSDK::SSocketKind::Stream);
  // The first address found is the only one tried; a failed lookup ends the open before the socket
  // is touched.
  if (const SNetStatus status = resolver.resolveFirst(info_.address, entry);
      status != SNetStatus::Success) {
    return openStatus(status);
  }
  // The resolver supplies just the IP address, the port number comes from the settings. The
  // connect timeout does not cover the lookup above.
  const SNetStatus status =
      socket_.connect({entry.address.ipAddress(), info_.port}, info_.connectTimeout);
  if (status == SNetStatus::Success) {
    KF_LOG(kLogTcpPort, Trace, "SUCCESS: STCPDevicePort::open");
  } else {
    KF_LOG(kLogTcpPort, Trace, "ERROR: STCPDevicePort::open (connect)");
  }
  return openStatus(status);
}

bool STCPDevicePort::close() {
  // Closing twice is no error: the socket's close is called regardless, and the answer is true
  // either way.
  if (!isOpen()) KF_LOG(kLogTcpPort, Trace, "SUCCESS: STCPDevicePort::close (already close)");
  socket_.close();
  return true;
}

SDevicePortStatus STCPDevicePort::write(std::span<const uint8_t> bytes, uint32_t& done,
                                        milliseconds timeout) {
  KF_LOG(kLogTcpPort, Trace, "STCPDevicePort::write buffer: %ts",
         HexDump(bytes, kTrafficBytesShown).c_str());
  if (!isOpen()) {
    KF_LOG(kLogTcpPort, Trace, "ERROR: STCPDevicePort::write (port isn't opened)");
    return MISUSE;
  }
  // `done` is filled by the socket, so a caller should look at it as well as at the status.
  const SNetStatus status = socket_.sendData(bytes, timeout, done);
  if (status == SNetStatus::Success) {
    KF_LOG(kLogTcpPort, Trace, "SUCCESS: STCPDevicePort::write");
  } else {
    KF_LOG(kLogTcpPort, Trace, "ERROR: STCPDevicePort::write");
  }
  return transferStatus(status);
}

SDevicePortStatus STCPDevicePort::read(std::span<uint8_t> buffer, uint32_t& done,
                                       milliseconds timeout) {
  if (!isOpen()) {
    KF_LOG(kLogTcpPort, Trace, "ERROR: STCPDevicePort::read (port isn't opened)");
    return MISUSE;
  }
  const SNetStatus status = socket_.receiveData(buffer, timeout, done);
  if (status == SNetStatus::Success) {
    // Only the first `done` bytes were received; the rest of the buffer must not reach the log.
    KF_LOG(kLogTcpPort, Trace, "STCPDevicePort::read buffer: %ts",
           HexDump(buffer.first(done), kTrafficBytesShown).c_str());
    KF_LOG(kLogTcpPort, Trace, "SUCCESS: STCPDevicePort::read");
  } else {
    KF_LOG(kLogTcpPort, Trace, "ERROR: STCPDevicePort::read");
  }
  return transferStatus(status);
}

// A TCP connection has no USB control endpoint, so the arguments are ignored, open or not.
SDevicePortStatus STCPDevicePort::requestOnEndpointZero(const SControlRequest&, std::span<uint8_t>,
                                                        uint32_t&, milliseconds) {
  KF_LOG(kLogTcpPort, Trace, "NOT SUPPORTED: STCPDevicePort::requestOnEndpointZero");
  return NOT_SUPPORTED;
}

bool STCPDevicePort::getLocalIPv6Address(std::array<uint8_t, 16>& address) const {
  return copyLocalAddress(address);
}

bool STCPDevicePort::getLocalIPv4Address(std::array<uint8_t, 4>& address) const {
  return copyLocalAddress(address);
}

bool STCPDevicePort::getLocalEndpointText(TKFString& text) const {
  const auto address = localAddress();
  // `text` keeps its former value when there is no local address.
  if (address) text = FormatIPAddress(*address, true);
  return address.has_value();
}

std::optional<NetSDK::SIPAddress> STCPDevicePort::localAddress() const {
  NetSDK::SSocketAddress local;
  if (socket_.getLocalEndpoint(local) != SNetStatus::Success) return std::nullopt;
  return local.ipAddress();
}

// The size of `bytes` tells which family is wanted.
bool STCPDevicePort::copyLocalAddress(std::span<uint8_t> bytes) const {
  // On an IPv4 connection the address has 4 bytes, so a request for 16 answers false and leaves
  // the caller's array as it was. No address is converted between the families.
  const auto address = localAddress();
  if (!address || address->bytes().size() != bytes.size()) return false;
  std::ranges::copy(address->bytes(), bytes.begin());
  return true;
}

}  // namespace KelvaneFramework::Common::Net
