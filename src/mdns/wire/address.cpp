#include "mdns/wire/address.h"

#include <algorithm>

namespace mdns {

Bytes IpAddress::significantBytes() const {
  return Bytes(bytes).first(isV4() ? sizeof(IPv4Address) : isV6() ? sizeof(IPv6Address) : 0);
}

bool IpAddress::isZero() const { return isAllZero(significantBytes()); }

bool IpAddress::isAllOnes() const {
  const Bytes own = significantBytes();
  return !own.empty() && std::ranges::all_of(own, [](uint8_t byte) { return byte == 0xFF; });
}

bool IpAddress::isLinkLocal() const {
  if (isV4()) return bytes[0] == 169 && bytes[1] == 254;
  return isV6() && bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80;
}

bool IpAddress::isPrivateV4() const { return isV4() && IsPrivateIPv4(v4()); }

bool isAllZero(Bytes bytes) {
  return std::ranges::all_of(bytes, [](uint8_t byte) { return byte == 0; });
}

bool IsPrivateIPv4(const IPv4Address& address) {
  return address[0] == 10 || (address[0] == 172 && (address[1] & 0xF0) == 16) ||
         (address[0] == 192 && address[1] == 168);
}

bool mDNSAddressesEqual(const IpAddress& a, const IpAddress& b) {
  if (a.type != b.type || (a.isSet() && !a.isV4() && !a.isV6())) return false;
  return std::ranges::equal(a.significantBytes(), b.significantBytes());
}

bool IsMulticastDNSAddress(const IpAddress& address) {
  return mDNSAddressesEqual(address, kMulticastGroupIPv4) ||
         mDNSAddressesEqual(address, kMulticastGroupIPv6);
}

}  // namespace mdns
