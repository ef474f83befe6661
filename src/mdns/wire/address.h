// Addresses, ports and interfaces. Address bytes are in network order, ports in the host's.
#pragma once

#include <array>
#include <cstdint>

#include "mdns/storage.h"

namespace mdns {

using IPv4Address = std::array<uint8_t, 4>;
using IPv6Address = std::array<uint8_t, 16>;
using HardwareAddress = std::array<uint8_t, 6>;

constexpr uint16_t kUnicastDnsPort = 53;
constexpr uint16_t kMulticastDnsPort = 5353;

constexpr IPv4Address kAllOnesIPv4 = {255, 255, 255, 255};
constexpr IPv4Address kMulticastGroupIPv4 = {224, 0, 0, 251};
constexpr IPv6Address kMulticastGroupIPv6 = {0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFB};

enum class AddressType : uint32_t { None = 0, IPv4 = 4, IPv6 = 6 };

struct IpAddress {
  IpAddress() = default;
  IpAddress(const IPv4Address& a) : type(AddressType::IPv4), bytes{a[0], a[1], a[2], a[3]} {}
  IpAddress(const IPv6Address& a) : type(AddressType::IPv6), bytes(a) {}

  bool isSet() const { return type != AddressType::None; }
  bool isV4() const { return type == AddressType::IPv4; }
  bool isV6() const { return type == AddressType::IPv6; }
  IPv4Address v4() const { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }

  // Four, sixteen, or none for any other type.
  Bytes significantBytes() const;

  // An address without a type is zero.
  bool isZero() const;
  bool isAllOnes() const;
  bool isLinkLocal() const;
  bool isPrivateV4() const;

  AddressType type = AddressType::None;
  IPv6Address bytes{};
};

bool isAllZero(Bytes bytes);
bool IsPrivateIPv4(const IPv4Address& address);
bool mDNSAddressesEqual(const IpAddress& a, const IpAddress& b);
bool IsMulticastDNSAddress(const IpAddress& address);

// Every other value names an interface, and only the platform knows what it means.
enum class InterfaceId : uintptr_t {
  Any = 0,  // of a message or a cached record: it came by unicast DNS
  PeerToPeer = 0xFFFFFFFC,
  Unicast = 0xFFFFFFFD,
  LocalOnly = 0xFFFFFFFE,
  All = 0xFFFFFFFF,  // only in the plans for a response
};

constexpr bool isSet(InterfaceId id) { return id != InterfaceId::Any; }

// Such questions and records never reach the network.
constexpr bool staysOnHost(InterfaceId id) {
  return id == InterfaceId::LocalOnly || id == InterfaceId::PeerToPeer;
}

constexpr bool covers(InterfaceId wanted, InterfaceId id) { return !isSet(wanted) || wanted == id; }

}  // namespace mdns
