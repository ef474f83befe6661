// An Endpoint in the system's form. For the platform layer's own use.
#pragma once

#include <algorithm>
#include <cstring>

#include "native_socket.h"
#include "platform/socket.h"

namespace platform {

struct SocketAddress {
  // Room for the system to fill.
  SocketAddress() = default;

  SocketAddress(const sockaddr* address, size_t length)
      : size(socklen_t(std::min(length, sizeof storage))) {
    std::memcpy(&storage, address, size);
  }

  explicit SocketAddress(const Endpoint& endpoint) {
    if (endpoint.family == Family::IPv6) {
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_port = htons(endpoint.port);
      address.sin6_scope_id = endpoint.scope;
      std::memcpy(&address.sin6_addr, endpoint.address.data(), sizeof address.sin6_addr);
      std::memcpy(&storage, &address, size = sizeof address);
    } else {
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(endpoint.port);
      std::memcpy(&address.sin_addr, endpoint.address.data(), sizeof address.sin_addr);
      std::memcpy(&storage, &address, size = sizeof address);
    }
  }

  // False for an address of neither family.
  bool get(Endpoint& endpoint) const {
    if (storage.ss_family == AF_INET6) {
      sockaddr_in6 address;
      std::memcpy(&address, &storage, sizeof address);
      endpoint = {Family::IPv6, {}, ntohs(address.sin6_port), address.sin6_scope_id};
      std::memcpy(endpoint.address.data(), &address.sin6_addr, sizeof address.sin6_addr);
      return true;
    }
    if (storage.ss_family == AF_INET) {
      sockaddr_in address;
      std::memcpy(&address, &storage, sizeof address);
      endpoint = {Family::IPv4, {}, ntohs(address.sin_port)};
      std::memcpy(endpoint.address.data(), &address.sin_addr, sizeof address.sin_addr);
      return true;
    }
    return false;
  }

  sockaddr* data() { return reinterpret_cast<sockaddr*>(&storage); }

  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
};

}  // namespace platform
