#include "platform/network_identity.h"

#include <cstring>

#include "native_socket.h"
#include "primitives/scope_exit.h"

namespace platform {
namespace {

std::vector<INTERFACE_INFO> interfaceList() {
  const intptr_t handle = native::open(AF_INET, SOCK_DGRAM, 0);
  if (handle < 0) return {};
  const primitives::ScopeExit closeSocket([&] { native::close(handle); });

  constexpr size_t kFirstGuess = 4;
  std::vector<INTERFACE_INFO> list(kFirstGuess);
  DWORD size = 0;
  while (WSAIoctl(handle, SIO_GET_INTERFACE_LIST, nullptr, 0, list.data(),
                  list.size() * sizeof list[0], &size, nullptr, nullptr) != 0) {
    // This is how Winsock says that the buffer is too small.
    if (WSAGetLastError() != WSAEFAULT) return {};
    list.resize(2 * list.size());
  }
  list.resize(size / sizeof list[0]);
  return list;
}

// The family is not looked at, since that of a mask need not be set.
Endpoint endpointOf(const sockaddr_in& address) {
  Endpoint endpoint;
  std::memcpy(endpoint.address.data(), &address.sin_addr, sizeof address.sin_addr);
  return endpoint;
}

}  // namespace

std::vector<InterfaceAddress> ipv4Interfaces() {
  std::vector<InterfaceAddress> found;
  for (const INTERFACE_INFO& entry : interfaceList()) {
    if (entry.iiAddress.Address.sa_family != AF_INET) continue;
    found.push_back({.address = endpointOf(entry.iiAddress.AddressIn),
                     .mask = endpointOf(entry.iiNetmask.AddressIn),
                     .up = (entry.iiFlags & IFF_UP) != 0,
                     .loopback = (entry.iiFlags & IFF_LOOPBACK) != 0,
                     .pointToPoint = (entry.iiFlags & IFF_POINTTOPOINT) != 0});
  }
  return found;
}

std::string hostName() {
  std::array<char, 257> name{};
  return gethostname(name.data(), int(name.size() - 1)) == 0 ? name.data() : "";
}

}  // namespace platform
