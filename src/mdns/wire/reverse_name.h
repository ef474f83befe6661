// The names under in-addr.arpa. and ip6.arpa. that stand for addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "mdns/status.h"
#include "mdns/wire/address.h"
#include "mdns/wire/domain_name.h"

namespace mdns {

DomainName reverseNameOf(const IpAddress& address);

AddressType ReverseMappingKind(NameView name);

// Reads the labels before the last two as an address of the given type. StatusInvalid leaves
// `address` as it was.
Status GetIPFromName(IpAddress& address, NameView name, AddressType type);

std::optional<uint8_t> ReadDecimalLabel(std::string_view label);

}  // namespace mdns
