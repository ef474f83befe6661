#include "mdns/unicast/nat.h"

#include <algorithm>
#include <utility>

#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/wire/message_writer.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

using primitives::ByteReader;

constexpr uint8_t kVersion = 0;
constexpr uint8_t kReplyBit = 0x80;
constexpr size_t kRequestSize = 12;
constexpr uint32_t kUsualLease = 7200;
constexpr uint32_t kLongestLease = 999999999 / TicksPerSecond;
constexpr Ticks kLongestRetry = seconds(900);
constexpr Ticks kShortestRenewal = seconds(2);

// Remote login is often asked for twice, by its service and by file transfer.
constexpr uint16_t kSshPort = 22;

enum ResultCode : uint16_t {
  kSuccess = 0,
  kNotAuthorized = 2,
  kNetworkFailure = 3,
  kLastKnownResult = 5,
};

uint16_t lastAddressResult = kSuccess;

// Whether another listed operation is for the same mapping. `verb` goes into the warning.
bool sharesMapping(const mDNS& m, const NATTraversalInfo& ours, const char* verb) {
  bool isShared = false;
  for (const NATTraversalInfo& other : each(m.NATList)) {
    if (ours.Protocol == NatProtocol::AddressOnly || other.Protocol != ours.Protocol ||
        other.IntPort != ours.IntPort) {
      continue;
    }
    isShared = true;
    if (ours.IntPort == kSshPort) continue;
    logError(
        "Warning: %s port mapping request %p Prot %d Int %d TTL %d duplicates existing port "
        "mapping request %p Prot %d Int %d TTL %d",
        verb, &ours, ours.Protocol, ours.IntPort, ours.NATLease, &other, other.Protocol,
        other.IntPort, other.NATLease);
  }
  return isShared;
}

void retryIn(const mDNS& m, NATTraversalInfo& operation, Ticks interval) {
  operation.retryInterval = interval;
  operation.retryTime = m.timenow + interval;
}

void startOver(const mDNS& m, NATTraversalInfo& operation) {
  operation.expiry = {};
  operation.retryInterval = kFirstNatRetry;
  operation.retryTime = m.timenow;
}

// The gateway's clock may be an eighth slower than ours, and two seconds off besides.
void checkForRestart(mDNS& m, uint32_t uptime) {
  const uint32_t elapsed = uint32_t(m.timenow - m.LastNATReplyTime) / TicksPerSecond;
  if (uptime < m.LastNATUptime || uint64_t{uptime - m.LastNATUptime} + 2 < elapsed - elapsed / 8) {
    logError("NAT gateway %#a rebooted", m.RouterAddress);
    RestartNATOperations(m);
  }
  m.LastNATUptime = uptime;
  m.LastNATReplyTime = m.timenow;
}

// A gateway that reports a failure may leave out the rest, which is not worth a line.
bool isComplete(const ByteReader& reader, uint16_t code, const char* kind) {
  if (reader.failed() && code == kSuccess) {
    logError("NAT Traversal %smessage too short (%d bytes)", kind, reader.position());
  }
  return !reader.failed();
}

bool receiveAddress(mDNS& m, ByteReader& reader, uint16_t code) {
  const IPv4Address address = {reader.u8(), reader.u8(), reader.u8(), reader.u8()};
  if (!isComplete(reader, code, "AddrResponse ")) return false;
  HandleNATAddressReply(m, code, address);
  return true;
}

bool receiveMapping(mDNS& m, ByteReader& reader, uint16_t code, NatProtocol protocol,
                    InterfaceId id) {
  const uint16_t internalPort = reader.u16();
  const uint16_t externalPort = reader.u16();
  const uint32_t lease = reader.u32();
  if (!isComplete(reader, code, "PortMapReply ")) return false;
  m.LastNATResult = code;
  for (NATTraversalInfo& operation : each(m.NATList)) {
    if (operation.Protocol == protocol && operation.IntPort == internalPort) {
      natTraversalHandlePortMapReply(m, operation, id, code, externalPort, lease);
    }
  }
  return true;
}

bool receiveBody(mDNS& m, ByteReader& reader, uint8_t opcode, uint16_t code, InterfaceId id) {
  const auto protocol = NatProtocol(opcode ^ kReplyBit);
  if (protocol == NatProtocol::AddressOnly) return receiveAddress(m, reader, code);
  if (protocol == NatProtocol::Udp || protocol == NatProtocol::Tcp) {
    return receiveMapping(m, reader, code, protocol, id);
  }
  logError("Received NAT Traversal response with version unknown opcode 0x%X", opcode);
  return false;
}

}  // namespace

Status mDNS_StartNATOperation_internal(mDNS& m, NATTraversalInfo& operation) {
  logInfo("mDNS_StartNATOperation_internal %p Protocol %d IntPort %d RequestedPort %d NATLease %d",
          &operation, operation.Protocol, operation.IntPort, operation.RequestedPort,
          operation.NATLease);
  if (isListed(m.NATList, operation)) {
    logError(
        "Error! Tried to add a NAT traversal that's already in the active list: request %p Prot %d "
        "Int %d TTL %d",
        &operation, operation.Protocol, operation.IntPort, operation.NATLease);
    return StatusAlreadyRegistered;
  }
  sharesMapping(m, operation, "Created");

  startOver(m, operation);
  operation.gatewayResult = kSuccess;
  operation.externalAddress = kAllOnesIPv4;
  operation.ExternalPort = 0;
  operation.lifetime = 0;
  operation.result = StatusOk;
  if (operation.NATLease == 0) operation.NATLease = kUsualLease;

  if (!m.NATList) {
    m.retryGetAddr = m.timenow;
    m.AddrRetryInterval = kFirstNatRetry;
  }
  m.NextNATTime = m.timenow;
  appendTo(m.NATList, operation);
  return StatusOk;
}

Status mDNS_StopNATOperation_internal(mDNS& m, NATTraversalInfo& operation) {
  if (!removeFrom(m.NATList, operation)) {
    logError("mDNS_StopNATOperation_internal: NATTraversalInfo %p not found in list", &operation);
    return StatusBadReference;
  }
  logInfo("mDNS_StopNATOperation_internal %p %d %d %d %d", &operation, operation.Protocol,
          operation.IntPort, operation.RequestedPort, operation.NATLease);
  movePast(m.CurrentNAT, operation);

  if (!sharesMapping(m, operation, "Removed") && operation.expiry.isSet()) {
    operation.NATLease = 0;
    operation.retryInterval = 0;
    SendNATPMPRequest(m, &operation);
  }
  return StatusOk;
}

void endNatOperation(mDNS& m, NATTraversalInfo& operation) {
  // The exit takes every operation out of NATList and leaves it marked as running: one that is
  // ended after that has nothing left to stop.
  if (std::exchange(operation.clientContext, nullptr) && isListed(m.NATList, operation)) {
    mustSucceed(mDNS_StopNATOperation_internal(m, operation));
  }
}

void SendNATPMPRequest(mDNS& m, const NATTraversalInfo* operation) {
  if (!m.RouterAddress.isPrivateV4()) return;
  std::array<uint8_t, kRequestSize> buffer;
  WireWriter request(buffer);
  request.u8(kVersion);
  request.u8(uint8_t(operation ? operation->Protocol : NatProtocol::AddressOnly));
  if (operation) {
    constexpr uint16_t kReserved = 0;
    request.u16(kReserved);
    request.u16(operation->IntPort);
    request.u16(operation->RequestedPort);
    request.u32(operation->NATLease);
  }
  // A lost request is sent again at its retry time, or never needed.
  static_cast<void>(m.Platform->mDNSPlatformSendUDP(request.written(), InterfaceId::Any, nullptr,
                                                    m.RouterAddress, kNatPmpPort));
}

void ReceiveNATPMPPacket(mDNS& m, InterfaceId id, Bytes reply) {
  ByteReader reader(reply);
  const uint8_t version = reader.u8();
  const uint8_t opcode = reader.u8();
  const uint16_t code = reader.u16();
  if (reader.failed()) return;
  const uint32_t uptime = reader.u32();
  if (!isComplete(reader, code, "")) return;
  if (version != kVersion) {
    return logError("Received NAT Traversal response with version %d (expected %d)", version,
                    kVersion);
  }
  checkForRestart(m, uptime);

  // A gateway that speaks this protocol need not be looked for in other ways.
  if (receiveBody(m, reader, opcode, code, id) && m.routerDiscoverySocket) {
    m.Platform->mDNSPlatformCloseUDP(*std::exchange(m.routerDiscoverySocket, nullptr));
  }
}

void HandleNATAddressReply(mDNS& m, uint16_t code, IPv4Address address) {
  if (code == kSuccess) {
    logInfo("Received external IP address %.4a from NAT", address);
    if (IsPrivateIPv4(address)) {
      logError("Double NAT (external NAT gateway address %.4a is also a private RFC 1918 address)",
               address);
    }
    if (isAllZero(address)) code = kNetworkFailure;
  }
  if (code != kSuccess) {
    if (code != lastAddressResult) logError("Error getting external address %d", code);
    address = {};
  }
  if (std::exchange(m.ExternalAddr, address) != address) RestartNATOperations(m);

  if (code == kSuccess) {
    m.AddrRetryInterval = kLongestRetry;
  } else if (lastAddressResult == kSuccess) {
    m.AddrRetryInterval = kFirstNatRetry;
  }
  lastAddressResult = code;
  m.retryGetAddr = m.timenow + m.AddrRetryInterval;
  pullForward(m.NextNATTime, m.retryGetAddr);
}

void natTraversalHandlePortMapReply(mDNS& m, NATTraversalInfo& operation, InterfaceId id,
                                    uint16_t code, uint16_t externalPort, uint32_t lease) {
  const auto logReply = [&](uint16_t port, const std::string& outcome) {
    logInfo("natTraversalHandlePortMapReply: %p Response %s Port %5d External Port %5d %s",
            &operation, operation.Protocol == NatProtocol::Udp ? "UDP" : "TCP", operation.IntPort,
            port, outcome);
  };
  operation.gatewayResult = code;
  if (code != kSuccess || lease == 0 || externalPort == 0) {
    logReply(externalPort, formatText("lease %d error %d", {lease, code}));
    retryIn(m, operation, kLongestRetry);
    if (code != kSuccess && code <= kLastKnownResult) {
      operation.gatewayResult =
          code == kNotAuthorized ? StatusMappingDisabled : StatusMappingUnsupported;
    }
    return;
  }
  lease = std::min(lease, kLongestLease);
  if (externalPort != operation.RequestedPort) {
    logReply(operation.RequestedPort, formatText("changed to %5d", {externalPort}));
  }
  logReply(externalPort, formatText("lease %d", {lease}));
  operation.expiry = (m.timenow + seconds(lease)).nonZero();
  operation.replyInterface = id;
  operation.RequestedPort = externalPort;
  ScheduleMappingRenewal(m, operation);
  m.NextNATTime = m.timenow;
}

void RestartNATOperations(mDNS& m) {
  for (NATTraversalInfo& operation : each(m.NATList)) startOver(m, operation);
  m.NextNATTime = m.timenow;
}

void ScheduleMappingRenewal(const mDNS& m, NATTraversalInfo& operation) {
  retryIn(m, operation, std::max((operation.expiry - m.timenow) / 2, kShortestRenewal));
}

}  // namespace mdns
