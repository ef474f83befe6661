// The responder's formatter. It is not printf: all numbers but pointers are 32 bits wide ("l" has
// no effect, "h" cuts to 16), and it has conversions of its own:
//
//   %#s   a label            %.4a   an IPv4 address       %#a   a tagged address
//   %##s  a domain name      %.6a   a hardware address    %.16a an IPv6 address
//
// "%s" also takes a DNS type, for its name, and a record, for its display string.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "mdns/ticks.h"
#include "mdns/wire/address.h"
#include "mdns/wire/domain_name.h"
#include "mdns/wire/resource_record.h"

namespace mdns {

// Refers to its value, so it lasts no longer than the call that it is made for. A conversion whose
// argument is missing or of another kind prints zero or "<<NULL>>".
struct FormatArgument {
  FormatArgument() = default;
  template <typename T>
  requires std::integral<T> || std::is_enum_v<T> FormatArgument(T value)
      : number(uint64_t(value)) {}
  FormatArgument(Time time) : number(time.count()) {}
  FormatArgument(const void* pointer) : number(reinterpret_cast<uintptr_t>(pointer)) {}
  FormatArgument(DnsType type) : number(uint16_t(type)), isType(true) {}
  FormatArgument(const char* text) : bytes(text ? bytesOf(text) : Bytes()) {}
  FormatArgument(std::string_view text) : bytes(bytesOf(text)) {}
  FormatArgument(const std::string& text) : bytes(bytesOf(text)) {}
  FormatArgument(Bytes value) : bytes(value) {}
  template <size_t Size>
  FormatArgument(const std::array<uint8_t, Size>& value) : bytes(value) {}
  FormatArgument(const DomainLabel& label) : bytes(label.bytes) {}
  FormatArgument(const DomainName& name) : bytes(name.bytes) {}
  FormatArgument(NameView name) : bytes(name.storage()) {}
  FormatArgument(const IpAddress& value) : address(&value) {}
  FormatArgument(const IpAddress* value) : address(value) {}
  FormatArgument(const ResourceRecord& value) : record(&value) {}
  FormatArgument(int32_t* target) : count(target) {}
  FormatArgument(int16_t* target) : shortCount(target) {}

  uint64_t number = 0;
  bool isType = false;
  Bytes bytes;
  const IpAddress* address = nullptr;
  const ResourceRecord* record = nullptr;
  int32_t* count = nullptr;
  int16_t* shortCount = nullptr;
};

using FormatArguments = std::initializer_list<FormatArgument>;

std::string formatText(std::string_view format, FormatArguments arguments);

// Cuts the text to fit, never inside a UTF-8 character, and ends it with a zero byte unless the
// buffer is empty. Answers the number of characters before that byte.
size_t mDNS_FormatArgs(std::span<char> buffer, std::string_view format, FormatArguments arguments);

size_t mDNS_FormatString(std::span<char> buffer, std::string_view format,
                         const auto&... arguments) {
  return mDNS_FormatArgs(buffer, format, {FormatArgument(arguments)...});
}

}  // namespace mdns
