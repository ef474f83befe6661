// Asking the gateway for its external address and for port mappings (NAT-PMP, RFC 6886). Only a
// deletion is ever sent by itself, and nothing calls the clients back. The lock must be held.
#pragma once

#include <cstdint>

#include "mdns/status.h"
#include "mdns/ticks.h"
#include "mdns/wire/address.h"

namespace mdns {

struct mDNS;

constexpr uint16_t kNatPmpPort = 5351;
constexpr Ticks kFirstNatRetry = TicksPerSecond / 4;

// The values are the opcodes of the requests.
enum class NatProtocol : uint8_t { AddressOnly = 0, Udp = 1, Tcp = 2 };

// Its client owns it.
struct NATTraversalInfo {
  bool isRunning() const { return clientContext != nullptr; }

  // Set by the client.
  NatProtocol Protocol = NatProtocol::AddressOnly;
  uint16_t IntPort = 0;
  uint16_t RequestedPort = 0;  // becomes the port that the gateway has granted
  uint32_t NATLease = 0;       // seconds; zero for the usual time
  void (*clientCallback)(mDNS&, NATTraversalInfo&) = nullptr;
  void* clientContext = nullptr;

  // What the client is told.
  IPv4Address externalAddress{};  // all ones until it is known
  uint16_t ExternalPort = 0;
  uint32_t lifetime = 0;
  Status result = StatusOk;

  NATTraversalInfo* next = nullptr;
  Time expiry;  // set while a mapping is held
  Ticks retryInterval = 0;
  Time retryTime;
  int32_t gatewayResult = 0;  // a status, or a result code that has none
  InterfaceId replyInterface = InterfaceId::Any;
};

Status mDNS_StartNATOperation_internal(mDNS& m, NATTraversalInfo& operation);

// Deletes the mapping at the gateway, unless another operation shares it.
Status mDNS_StopNATOperation_internal(mDNS& m, NATTraversalInfo& operation);

// Stops the operation if it is running, and marks it as not running.
void endNatOperation(mDNS& m, NATTraversalInfo& operation);

// Without an operation it asks for the address. Only a router with a private address is asked.
void SendNATPMPRequest(mDNS& m, const NATTraversalInfo* operation);

void ReceiveNATPMPPacket(mDNS& m, InterfaceId id, Bytes reply);
void HandleNATAddressReply(mDNS& m, uint16_t code, IPv4Address address);
void natTraversalHandlePortMapReply(mDNS& m, NATTraversalInfo& operation, InterfaceId id,
                                    uint16_t code, uint16_t externalPort, uint32_t lease);

void RestartNATOperations(mDNS& m);
void ScheduleMappingRenewal(const mDNS& m, NATTraversalInfo& operation);

}  // namespace mdns
