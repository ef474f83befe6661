// The names of services (RFC 6763): instance, type and domain.
#pragma once

#include "mdns/wire/domain_name.h"

namespace mdns {

inline constexpr DomainName kServiceEnumerationType =
    nameFromLabels({"_services", "_dns-sd", "_udp"});

// Without an instance, a type of three labels is a subtype. The name is changed only on success.
bool ConstructServiceName(DomainName& name, const DomainLabel* instance, NameView type,
                          NameView domain);

bool SplitServiceName(NameView name, DomainLabel& instance, DomainName& type, DomainName& domain);

}  // namespace mdns
