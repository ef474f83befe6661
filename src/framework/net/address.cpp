#include "framework/net/address.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base/format.h"
#include "primitives/byte_order.h"

namespace KelvaneFramework::NetSDK {
namespace {

using primitives::loadBig;
using Bytes = std::vector<uint8_t>;

constexpr size_t kGroups = 8;
constexpr size_t kGroupDigits = 4;
constexpr uint16_t kMappedMark = 0xFFFF;

// Where an IPv6 address carries an IPv4 one.
constexpr size_t kMarkGroup = 5;
constexpr size_t kEmbeddedGroup = 6;

bool skip(std::string_view& text, char expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(1);
  return true;
}

// Other readers take such a part for octal, so it is not ours to read.
bool looksOctal(std::string_view part) {
  return part.size() > 1 && part[0] == '0' && part[1] >= '0' && part[1] <= '8';
}

bool appendDotted(std::string_view text, Bytes& bytes) {
  for (size_t i = 0; i < SIPAddress::kIPv4Length; ++i) {
    if ((i > 0 && !skip(text, '.')) || looksOctal(text)) return false;
    uint8_t part = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
    if (error != std::errc()) return false;
    text.remove_prefix(end - text.data());
    bytes.push_back(part);
  }
  return text.empty() || std::isspace(uint8_t(text.front()));
}

// Groups with single colons between them; the last of the whole address may be dotted.
bool appendGroups(std::string_view text, bool endsAddress, Bytes& bytes) {
  if (text.empty()) return true;
  do {
    const std::string_view group = text.substr(0, text.find(':'));
    text.remove_prefix(group.size());
    if (group.find('.') != group.npos) {
      return endsAddress && text.empty() && appendDotted(group, bytes);
    }

    uint16_t value = 0;
    const char* const end =
        std::from_chars(group.data(), group.data() + group.size(), value, 16).ptr;
    if (group.empty() || group.size() > kGroupDigits || end != group.data() + group.size()) {
      return false;
    }
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
  } while (skip(text, ':'));
  return true;
}

bool readIPv6Bytes(std::string_view text, Bytes& bytes) {
  const size_t gap = text.find("::");
  if (gap == text.npos) {
    return appendGroups(text, true, bytes) && bytes.size() == SIPAddress::kIPv6Length;
  }

  Bytes tail;
  if (!appendGroups(text.substr(0, gap), false, bytes) ||
      !appendGroups(text.substr(gap + 2), true, tail) ||
      bytes.size() + tail.size() >= SIPAddress::kIPv6Length) {
    return false;
  }
  bytes.resize(SIPAddress::kIPv6Length - tail.size());
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return true;
}

std::optional<SIPAddress> parseIPv4(std::string_view text) {
  SIPAddress address;
  if (Bytes bytes; appendDotted(text, bytes) && address.set(bytes)) return address;
  return std::nullopt;
}

std::optional<SIPAddress> parseIPv6(std::string_view text) {
  if (skip(text, '[')) {
    if (!text.ends_with(']')) return std::nullopt;
    text.remove_suffix(1);
  }
  uint32_t scopeId = 0;
  if (const size_t percent = text.find('%'); percent != text.npos) {
    const std::string_view scope = text.substr(percent + 1);
    if (scope.empty()) return std::nullopt;
    scopeId = ParseUnsigned(scope.data(), uint32_t(scope.size()), 10);
    text = text.substr(0, percent);
  }
  Bytes bytes;
  if (!readIPv6Bytes(text, bytes)) return std::nullopt;
  SIPAddress address;
  address.setIPv6(std::span(bytes).first<SIPAddress::kIPv6Length>(), scopeId);
  return address;
}

template <typename... Args>
void appendFormatted(std::string& text, const char* format, Args... args) {
  char piece[16];
  text.append(piece, KFVSnprintf(piece, sizeof piece, format, MakeFormatArguments(args...)));
}

void appendIPv4Text(std::string& text, std::span<const uint8_t> bytes) {
  appendFormatted(text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

uint16_t groupOf(std::span<const uint8_t> bytes, size_t index) {
  return loadBig<uint16_t>(&bytes[2 * index]);
}

size_t zeroGroupsFrom(std::span<const uint8_t> bytes, size_t first) {
  size_t count = 0;
  while (first + count < kGroups && groupOf(bytes, first + count) == 0) ++count;
  return count;
}

void appendIPv6Text(std::string& text, std::span<const uint8_t> bytes) {
  const size_t leadingZeros = zeroGroupsFrom(bytes, 0);
  const bool mapped = leadingZeros == kMarkGroup && groupOf(bytes, kMarkGroup) == kMappedMark;
  if (mapped || leadingZeros == kEmbeddedGroup) {
    text += mapped ? "::ffff:" : "::";
    return appendIPv4Text(text, bytes.last(SIPAddress::kIPv4Length));
  }

  size_t gap = kGroups;
  size_t gapLength = 1;
  for (size_t i = 0; i < kGroups; ++i) {
    if (const size_t length = zeroGroupsFrom(bytes, i); length > gapLength) {
      gap = i;
      gapLength = length;
    }
  }
  for (size_t i = 0; i < kGroups; i += i == gap ? gapLength : 1) {
    if (i == gap) {
      text += "::";
    } else {
      appendFormatted(text, i == 0 || text.ends_with(':') ? "%x" : ":%x", groupOf(bytes, i));
    }
  }
}

}  // namespace

bool SIPAddress::set(std::span<const uint8_t> bytes) {
  if (bytes.size() != kIPv4Length && bytes.size() != kIPv6Length) return false;
  SIPAddress address(bytes.size() == kIPv6Length ? Family::IPv6 : Family::IPv4);
  std::ranges::copy(bytes, address.bytes_.begin());
  *this = address;
  return true;
}

void SIPAddress::setIPv6(std::span<const uint8_t, kIPv6Length> bytes, uint32_t scopeId) {
  set(bytes);
  scopeId_ = scopeId;
}

bool SIPAddress::toIPv4(uint32_t& value) const {
  const auto last = loadBig<uint32_t>(bytes().last(kIPv4Length).data());
  if (family_ == Family::IPv6) {
    const uint16_t mark = groupOf(bytes_, kMarkGroup);
    // "::" and "::1" are addresses of IPv6's own.
    const bool embedded = mark == kMappedMark || (mark == 0 && last > 1);
    if (zeroGroupsFrom(bytes_, 0) < kMarkGroup || !embedded) return false;
  }
  value = last;
  return true;
}

std::optional<SIPAddress> ParseIPAddress(const TKFString& text, std::optional<Family> family) {
  std::optional<SIPAddress> address;
  if (family != Family::IPv6) address = parseIPv4(text.view());
  if (family != Family::IPv4 && !address) address = parseIPv6(text.view());
  return address;
}

TKFString FormatIPAddress(const SIPAddress& address, bool withScope) {
  std::string text;
  if (address.family() == Family::IPv4) {
    appendIPv4Text(text, address.bytes());
  } else {
    appendIPv6Text(text, address.bytes());
    if (withScope && address.scopeId() != 0) appendFormatted(text, "%%%d", address.scopeId());
  }
  return text.c_str();
}

SSocketAddress::SSocketAddress(const platform::Endpoint& endpoint) : port_(endpoint.port) {
  if (endpoint.family == Family::IPv6) {
    address_.setIPv6(endpoint.address, endpoint.scope);
  } else {
    address_.set(std::span(endpoint.address).first(SIPAddress::kIPv4Length));
  }
}

platform::Endpoint SSocketAddress::endpoint() const {
  platform::Endpoint endpoint = {.family = family(), .port = port_, .scope = address_.scopeId()};
  std::ranges::copy(address_.bytes(), endpoint.address.begin());
  return endpoint;
}

}  // namespace KelvaneFramework::NetSDK
