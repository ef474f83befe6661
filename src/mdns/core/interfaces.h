// The network interfaces. The platform registers one record for each address of each interface,
// and owns those records.
#pragma once

#include <array>
#include <string>

#include "mdns/core/auth_record.h"
#include "mdns/core/question.h"

namespace mdns {

struct NetworkInterfaceInfo {
  NetworkInterfaceInfo* next = nullptr;

  // Set by the platform.
  InterfaceId InterfaceID = InterfaceId::Any;
  IpAddress Address;
  IpAddress NetMask;
  mdns::HardwareAddress HardwareAddress{};
  std::string InterfaceName;
  bool PublishRecords = false;
  bool MulticastCapable = false;
  bool NetWakeCapable = false;
  bool isLoopback = false;

  // The first record of an interface represents it, and says what all of them can do.
  bool InterfaceActive = false;
  bool IPv4Ready = false;
  bool IPv6Ready = false;

  // The search for a sleep proxy.
  Question WakeBrowse;
  std::array<Question, 3> proxyResolves;
  std::array<IpAddress, 3> proxyAddresses;
  int nextProxy = -1;
  Time nextProxyAttempt;

  AuthRecord AddressRecord;
  AuthRecord ReverseRecord;
  AuthRecord HostInfoRecord;
};

// Both take the lock. A flapping interface is one that keeps coming and going: little is sent
// for it, and its cached records are given time to be heard again.
Status mDNS_RegisterInterface(mDNS& m, NetworkInterfaceInfo& intf, bool flapping);
void mDNS_DeregisterInterface(mDNS& m, NetworkInterfaceInfo& intf, bool flapping);

NetworkInterfaceInfo* FirstActiveInterface(NetworkInterfaceInfo* first);
NetworkInterfaceInfo* LookupInterfaceByID(const mDNS& m, InterfaceId id);
const char* interfaceNameOf(const mDNS& m, InterfaceId id);

void UpdateInterfaceFamilies(const mDNS& m, NetworkInterfaceInfo& intf);
bool SourceIsLocalSubnet(const mDNS& m, InterfaceId id, const IpAddress& source);

}  // namespace mdns
