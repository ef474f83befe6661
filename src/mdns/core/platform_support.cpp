#include "mdns/core/platform_support.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <system_error>

#include "mdns/core/host_name.h"
#include "mdns/core/lock.h"
#include "mdns/log.h"
#include "mdns/responder.h"
#include "platform/network_identity.h"

namespace mdns {
namespace {

using platform::Endpoint;
using platform::NetError;
using platform::NetResult;
using platform::Socket;
using platform::SocketOption;

// Receivers can tell from it that no router has been passed.
constexpr uint8_t kTimeToLive = 255;

Endpoint endpointOf(const IpAddress& address, uint16_t port) {
  return {address.isV6() ? platform::Family::IPv6 : platform::Family::IPv4, address.bytes, port};
}

IpAddress addressOf(const Endpoint& endpoint) {
  const IpAddress whole = endpoint.address;
  return endpoint.family == platform::Family::IPv6 ? whole : IpAddress(whole.v4());
}

std::string errorText(NetResult result) { return std::system_category().message(result.code); }

NetResult openUdp(Socket& socket) {
  return socket.open(platform::Family::IPv4, platform::Transport::Udp);
}

bool succeeds(NetResult result, const char* call) {
  if (result.ok()) return true;
  std::perror(call);
  std::fflush(stderr);
  return false;
}

bool joinGroup(Socket& socket, const Endpoint& via) {
  return succeeds(socket.setOption(SocketOption::ReuseAddress, 1), "setsockopt - SO_REUSExxxx") &&
         succeeds(socket.joinGroup(endpointOf(kMulticastGroupIPv4, 0), via),
                  "setsockopt - IP_ADD_MEMBERSHIP") &&
         succeeds(socket.setMulticastInterface(via), "setsockopt - IP_MULTICAST_IF");
}

// With a port, the socket joins the group on the interface. It is closed after a failure.
Socket OpenResponderSocket(const Endpoint& via, uint16_t port) {
  Socket socket;
  const bool isReady =
      succeeds(openUdp(socket), "socket AF_INET") && (port == 0 || joinGroup(socket, via)) &&
      succeeds(socket.setOption(SocketOption::TimeToLive, kTimeToLive), "setsockopt - IP_TTL") &&
      succeeds(socket.setMulticastTimeToLive(kTimeToLive), "setsockopt - IP_MULTICAST_TTL") &&
      succeeds(socket.bind({.port = port}), "bind") && socket.setBlocking(false).ok();
  if (!isReady) socket.close();
  return socket;
}

// For this instant the port is not shared, so a responder that another process starts just then
// goes without an interface.
bool CanBindPort5353() {
  Socket socket;
  return openUdp(socket).ok() && socket.bind({.port = kMulticastDnsPort}).ok();
}

InterfaceId idOf(const PlatformInterface& intf) {
  return InterfaceId(reinterpret_cast<uintptr_t>(&intf));
}

PlatformInterface* FindPlatformInterface(PlatformSupport& support, auto matches) {
  const auto found = std::find_if(support.interfaces.begin(), support.interfaces.end(), matches);
  return found == support.interfaces.end() ? nullptr : &*found;
}

bool makeRoomForInterface(PlatformSupport& support) try {
  support.interfaces.emplace_back();
  return true;
} catch (const std::bad_alloc&) {
  return false;
}

void DropPlatformInterface(PlatformSupport& support, const PlatformInterface& intf) {
  support.interfaces.remove_if([dropped = &intf](const auto& other) { return &other == dropped; });
}

bool AddPlatformInterface(mDNS& m, const platform::InterfaceAddress& entry, size_t index) {
  if (!makeRoomForInterface(*m.Platform)) return false;
  PlatformInterface& added = m.Platform->interfaces.back();
  added.DeviceName = "eth" + std::to_string(index);
  added.DeviceIndex = index;
  PlatformInterface& first = *FindPlatformInterface(
      *m.Platform, [&](const auto& other) { return other.DeviceName == added.DeviceName; });

  NetworkInterfaceInfo& core = added.Core;
  core.InterfaceID = idOf(first);
  core.Address = addressOf(entry.address);
  core.NetMask = addressOf(entry.mask);
  core.InterfaceName = added.DeviceName;
  core.PublishRecords = m.AdvertiseAddresses;
  core.MulticastCapable = true;

  if (!first.GroupSocket.isOpen()) {
    first.GroupSocket = OpenResponderSocket(entry.address, kMulticastDnsPort);
  }
  if (first.GroupSocket.isOpen() && mDNS_RegisterInterface(m, core, false) == StatusOk) return true;
  DropPlatformInterface(*m.Platform, added);
  return false;
}

// Fails only when there is no list at all.
bool AddSystemInterfaces(mDNS& m) {
  const auto entries = platform::ipv4Interfaces();
  std::optional<size_t> loopback;
  bool hasInterface = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].up || entries[i].pointToPoint) continue;
    if (entries[i].loopback) {
      if (!loopback) loopback = i;
    } else if (AddPlatformInterface(m, entries[i], i)) {
      hasInterface = true;
    }
  }
  if (!hasInterface && loopback) AddPlatformInterface(m, entries[*loopback], *loopback);
  return !entries.empty();
}

void ReleaseAllInterfaces(mDNS& m) {
  while (!m.Platform->interfaces.empty()) {
    PlatformInterface& intf = m.Platform->interfaces.front();
    mDNS_DeregisterInterface(m, intf.Core, false);
    DropPlatformInterface(*m.Platform, intf);
  }
}

bool isUnreachable(NetError error) {
  return error == NetError::HostDown || error == NetError::NetworkDown ||
         error == NetError::HostUnreachable || error == NetError::NetworkUnreachable;
}

void logSendFailure(NetResult result, const IpAddress& destination, const PlatformInterface* intf) {
  static LogQuota quota(1000);
  if (!quota.take()) return;
  const std::string where =
      intf ? formatText(" on interface %#a/%s/%d",
                        {intf->Core.Address, intf->DeviceName, intf->DeviceIndex})
           : "";
  logError("mDNSPlatformSendUDP got error %d (%s) sending packet to %#a%s", result.code,
           errorText(result), destination, where);
}

}  // namespace

DomainLabel hostLabelFrom(std::string_view computerName) {
  const std::string_view first = computerName.substr(0, computerName.find('.'));
  DomainLabel label;
  LabelFromString(label, first.empty() ? "Computer" : first);
  return label;
}

Status PlatformSupport::mDNSPlatformInit(mDNS& m) {
  m.UnicastOn5353 = CanBindPort5353();
  m.DisplayLabel = m.HostNameLabel = hostLabelFrom(platform::hostName());
  mDNS_SetFQDN(m);

  UnicastSocket = OpenResponderSocket({}, 0);
  const bool isReady = UnicastSocket.isOpen() && AddSystemInterfaces(m);

  // Unlocking brings the next event time up to date.
  mDNS_Lock(m, "mDNSPlatformInit");
  mDNS_Unlock(m, "mDNSPlatformInit");
  if (!isReady) return StatusUnknown;
  mDNSCoreInitComplete(m, StatusOk);
  return StatusOk;
}

void PlatformSupport::mDNSPlatformClose(mDNS& m) {
  ReleaseAllInterfaces(m);
  UnicastSocket.close();
}

Status PlatformSupport::mDNSPlatformSendUDP(Bytes datagram, InterfaceId id, UDPSocket*,
                                            const IpAddress& destination, uint16_t port) {
  PlatformInterface* intf =
      FindPlatformInterface(*this, [&](const auto& other) { return idOf(other) == id; });
  if (!destination.isV4() || (isSet(id) && !intf)) return StatusOk;
  Socket& socket = intf ? intf->GroupSocket : UnicastSocket;
  if (!socket.isOpen()) return StatusOk;

  const NetResult result = socket.sendTo(datagram, endpointOf(destination, port));
  if (result.ok()) return StatusOk;
  if (!IsMulticastDNSAddress(destination) && isUnreachable(result.error)) return StatusTransient;
  logSendFailure(result, destination, intf);
  return StatusUnknown;
}

IpAddress PlatformSupport::mDNSPlatformSourceAddrForDest(const IpAddress& destination) {
  Socket socket;
  if (destination.significantBytes().empty() || !openUdp(socket).ok()) return {};

  // Connecting a datagram socket sends nothing, but chooses the route.
  constexpr uint16_t kAnyPortButZero = 1;
  if (const NetResult result = socket.connect(endpointOf(destination, kAnyPortButZero));
      !result.ok()) {
    logError("mDNSPlatformSourceAddrForDest: connect %#a failed errno %d (%s)", destination,
             result.code, errorText(result));
    return {};
  }
  Endpoint local;
  if (const NetResult result = socket.localEndpoint(local); !result.ok()) {
    logError("mDNSPlatformSourceAddrForDest: getsockname failed errno %d (%s)", result.code,
             errorText(result));
    return {};
  }
  return addressOf(local);
}

}  // namespace mdns
