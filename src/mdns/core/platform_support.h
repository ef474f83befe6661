// What the responder asks of the system. It works on IPv4 and UDP only, and knows nothing of the
// system's DNS configuration, so many operations have a fixed answer. Tests override them.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string>

#include "mdns/core/interfaces.h"
#include "mdns/status.h"
#include "mdns/wire/address.h"
#include "platform/socket.h"

namespace mdns {

// The platform that makes a socket also owns it, and may derive from these.
struct UDPSocket {
  uint16_t port = 0;
};
struct TCPSocket {
  bool usesTls = false;
};

// For a connection that has come up, has data to read, or has failed.
using TCPCallback = void (*)(TCPSocket&, tcpInfo&, bool connected, Status);

struct PlatformInterface {
  NetworkInterfaceInfo Core;
  std::string DeviceName;
  size_t DeviceIndex = 0;
  platform::Socket GroupSocket;  // only the first record of a name has one
};

class PlatformSupport {
 public:
  virtual ~PlatformSupport() = default;

  virtual Status mDNSPlatformStartClock() { return StatusOk; }

  // Opens the sockets, names the host and registers the interfaces. The system's sockets must have
  // been started. What a failure leaves behind is for the close, which may be repeated.
  virtual Status mDNSPlatformInit(mDNS& m);
  virtual void mDNSPlatformClose(mDNS& m);

  virtual void mDNSPlatformEnter(mDNS&) {}
  virtual void mDNSPlatformLeave(mDNS&) {}

  // Sends from the interface's socket or the unicast one, never from `source`. What it cannot even
  // try to send counts as sent.
  virtual Status mDNSPlatformSendUDP(Bytes datagram, InterfaceId id, UDPSocket* source,
                                     const IpAddress& destination, uint16_t port);

  // Without a type when there is no route.
  virtual IpAddress mDNSPlatformSourceAddrForDest(const IpAddress& destination);

  virtual UDPSocket* mDNSPlatformOpenUDP(uint16_t /*port*/) { return nullptr; }
  virtual void mDNSPlatformCloseUDP(UDPSocket&) {}

  virtual TCPSocket* mDNSPlatformOpenTCP(bool /*useTls*/, uint16_t& /*sourcePort*/) {
    return nullptr;
  }

  // Anything but StatusConnected and StatusConnectionPending is a failure.
  virtual Status mDNSPlatformConnectTCP(TCPSocket&, const IpAddress& /*destination*/,
                                        uint16_t /*port*/, NameView /*host*/, InterfaceId,
                                        TCPCallback, tcpInfo&) {
    return StatusUnsupported;
  }

  // Both answer the number of bytes, or a negative one for a failure.
  virtual int mDNSPlatformTCPRead(TCPSocket&, std::span<uint8_t>, bool& /*closed*/) { return 0; }
  virtual int mDNSPlatformTCPWrite(TCPSocket&, Bytes) { return 0; }
  virtual void mDNSPlatformCloseTCP(TCPSocket&) {}
  virtual int mDNSPlatformTCPDescriptor(TCPSocket&) { return -1; }

  virtual void mDNSPlatformSendFrame(Bytes /*frame*/, InterfaceId) {}
  virtual void mDNSPlatformAllowSleep(bool /*allowed*/, const std::string& /*reason*/) {}
  virtual void mDNSPlatformProxyListChanged(InterfaceId) {}

  // Adds what is new to the lists that are wanted, and takes the deletion mark off what is still
  // valid. The lock is held. `hostName` may be null.
  virtual void mDNSPlatformReadDNSConfig(mDNS&, bool /*wantServers*/, bool /*wantSearchDomains*/,
                                         DomainName* /*hostName*/) {}

  virtual Status mDNSPlatformPrimaryInterface(IpAddress& /*v4*/, IpAddress& /*v6*/,
                                              IpAddress& /*router*/) {
    return StatusUnsupported;
  }
  virtual void mDNSPlatformHostNameStatus(NameView, Status) {}

  platform::Socket UnicastSocket;
  std::list<PlatformInterface> interfaces;
};

// The first label of a computer's name, or "Computer".
DomainLabel hostLabelFrom(std::string_view computerName);

}  // namespace mdns
