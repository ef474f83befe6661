/*
 * Turns addresses into reverse mapping names and back. Writing walks the address from its last
 * byte to its first and then joins the reverse domain; reading drops surplus leading labels and
 * fills the address from its last byte too, so the two directions mirror each other. The readers
 * build a local address and hand it out only when each label they use has parsed.
 */
#include "mdns/wire/reverse_name.h"

#include <charconv>

#include "mdns/log.h"

namespace mdns {
namespace {

constexpr int kDomainLabels = 2;

std::optional<uint8_t> readNumber(std::string_view label, size_t mostDigits, int base) {
  uint8_t value = 0;
  const char* end = label.data() + label.size();
  const auto result = std::from_chars(label.data(), end, value, base);
  // The whole label must be digits: an empty one, "1a" or "256" fails. The digit limit also turns
  // away padding such as "0001", which would otherwise read as 1.
  if (label.size() > mostDigits || result.ec != std::errc() || result.ptr != end) return {};
  return value;
}

std::optional<IpAddress> readIPv4(NameView name) {
  IPv4Address address;
  const int extraLabels = CountDomainLabels(name) - int(address.size()) - kDomainLabels;
  if (extraLabels < 0) {
    logError("GetIPFromName: Need six labels in IPv4 reverse mapping name %##s", name);
    return {};
  }
  name = SkipDomainLabels(name, extraLabels);
  for (auto byte = address.rbegin(); byte != address.rend(); ++byte, name = name.rest()) {
    const auto value = ReadDecimalLabel(name.label());
    if (!value) return {};
    *byte = *value;
  }
  return address;
}

std::optional<IpAddress> readIPv6(NameView name) {
  IPv6Address address;
  const int extraLabels = CountDomainLabels(name) - 2 * int(address.size()) - kDomainLabels;
  if (extraLabels < 0) {
    logError("GetIPFromName: Need 34 labels in IPv6 reverse mapping name %##s", name);
    return {};
  }
  name = SkipDomainLabels(name, extraLabels);
  // Each byte takes two labels, the low digit first: "A" then "2" gives 0x2A.
  for (auto byte = address.rbegin(); byte != address.rend(); ++byte, name = name.rest().rest()) {
    const auto low = readNumber(name.label(), 1, 16);
    const auto high = readNumber(name.rest().label(), 1, 16);
    if (!low || !high) return {};
    *byte = uint8_t(*high << 4 | *low);
  }
  return address;
}

}  // namespace

DomainName reverseNameOf(const IpAddress& address) {
  DomainName name;
  const Bytes bytes = address.significantBytes();
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
    AppendDNSNameString(name, address.isV4() ? formatText("%d", {*byte})
                                             : formatText("%X.%X", {*byte & 0xF, *byte >> 4}));
  }
  JoinDomainNames(name, address.isV4() ? kReverseDomainIPv4 : kReverseDomainIPv6);
  return name;
}

AddressType ReverseMappingKind(NameView name) {
  if (endsIn(name, kReverseDomainIPv4)) return AddressType::IPv4;
  return endsIn(name, kReverseDomainIPv6) ? AddressType::IPv6 : AddressType::None;
}

// The last two labels are counted but not compared, so the type has to come from a check such as
// ReverseMappingKind.
Status GetIPFromName(IpAddress& address, NameView name, AddressType type) {
  if (type == AddressType::None) return StatusInvalid;
  const auto found = type == AddressType::IPv4 ? readIPv4(name) : readIPv6(name);
  if (!found) return StatusInvalid;
  address = *found;
  return StatusOk;
}

std::optional<uint8_t> ReadDecimalLabel(std::string_view label) { return readNumber(label, 3, 10); }

}  // namespace mdns
