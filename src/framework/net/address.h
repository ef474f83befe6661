// IP addresses, with and without a port, and their text forms.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>

#include "framework/base/kf_string.h"
#include "platform/socket.h"

namespace KelvaneFramework::NetSDK {

using platform::Family;

// Ordered IPv4 before IPv6, then by bytes, then by scope.
class SIPAddress {
 public:
  static constexpr size_t kIPv4Length = 4;
  static constexpr size_t kIPv6Length = 16;

  // The zero address.
  explicit SIPAddress(Family family = Family::IPv4) : family_(family) {}

  // The length tells the family; false for one that fits neither.
  bool set(std::span<const uint8_t> bytes);
  void setIPv6(std::span<const uint8_t, kIPv6Length> bytes, uint32_t scopeId);

  Family family() const { return family_; }
  std::span<const uint8_t> bytes() const {
    return std::span(bytes_).first(family_ == Family::IPv6 ? kIPv6Length : kIPv4Length);
  }
  uint32_t scopeId() const { return scopeId_; }

  // Also of an IPv6 address that is IPv4-mapped or IPv4-compatible.
  bool toIPv4(uint32_t& value) const;

  // NOLINTNEXTLINE(modernize-use-nullptr): it takes the implied "== 0" for a pointer.
  auto operator<=>(const SIPAddress&) const = default;

 private:
  Family family_;
  std::array<uint8_t, kIPv6Length> bytes_{};  // zero beyond the family's length
  uint32_t scopeId_ = 0;
};

// Dotted decimal, or IPv6 text with optional brackets and "%scope". Only the given family, if any.
std::optional<SIPAddress> ParseIPAddress(const TKFString& text, std::optional<Family> family = {});

TKFString FormatIPAddress(const SIPAddress& address, bool withScope);

// Ordered by address, then by port.
class SSocketAddress {
 public:
  // The any-address.
  explicit SSocketAddress(uint16_t port = 0, Family family = Family::IPv4)
      : address_(family), port_(port) {}
  SSocketAddress(const SIPAddress& address, uint16_t port) : address_(address), port_(port) {}
  explicit SSocketAddress(const platform::Endpoint& endpoint);

  const SIPAddress& ipAddress() const { return address_; }
  Family family() const { return address_.family(); }
  uint16_t port() const { return port_; }
  platform::Endpoint endpoint() const;

  // NOLINTNEXTLINE(modernize-use-nullptr): it takes the implied "== 0" for a pointer.
  auto operator<=>(const SSocketAddress&) const = default;

 private:
  SIPAddress address_;
  uint16_t port_;
};

}  // namespace KelvaneFramework::NetSDK
