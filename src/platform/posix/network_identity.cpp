#include "platform/network_identity.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <memory>

#include "platform/socket_address.h"

namespace platform {

std::vector<InterfaceAddress> ipv4Interfaces() {
  ifaddrs* first = nullptr;
  if (getifaddrs(&first) != 0) return {};
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(first, freeifaddrs);

  std::vector<InterfaceAddress> found;
  for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || !entry->ifa_netmask || entry->ifa_addr->sa_family != AF_INET) continue;
    InterfaceAddress& added = found.emplace_back();
    SocketAddress(entry->ifa_addr, sizeof(sockaddr_in)).get(added.address);
    SocketAddress(entry->ifa_netmask, sizeof(sockaddr_in)).get(added.mask);
    added.up = entry->ifa_flags & IFF_UP;
    added.loopback = entry->ifa_flags & IFF_LOOPBACK;
    added.pointToPoint = entry->ifa_flags & IFF_POINTOPOINT;
  }
  return found;
}

std::string hostName() {
  std::array<char, 257> name{};
  return gethostname(name.data(), name.size() - 1) == 0 ? name.data() : "";
}

}  // namespace platform
