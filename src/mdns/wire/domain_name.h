// Domain names in uncompressed wire form (RFC 1035). Every operation is safe on an invalid name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "mdns/storage.h"

namespace mdns {

constexpr size_t kMaxLabelLength = 63;
constexpr size_t kMaxNameLength = 256;  // with the final zero
constexpr size_t kInvalidNameLength = kMaxNameLength + 1;
constexpr size_t kPointerSize = 2;  // of a compressed name

inline Bytes bytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string_view textOf(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
constexpr bool isDigit(char letter) { return letter >= '0' && letter <= '9'; }
constexpr bool isUtf8Continuation(char byte) { return (byte & 0xC0) == 0x80; }

// A length byte, then any bytes.
struct DomainLabel {
  std::string_view text() const { return textOf(clip(Bytes(bytes), 1, bytes[0])); }

  std::array<uint8_t, kMaxLabelLength + 1> bytes{};
};

// The root name at first.
struct DomainName {
  std::array<uint8_t, kMaxNameLength> bytes{};
};

// A name, or its last labels, in storage that is not the view's. It sees later changes there.
class NameView {
 public:
  constexpr NameView() = default;
  constexpr NameView(const DomainName& name) : storage_(name.bytes) {}
  constexpr explicit NameView(Bytes bytes) : storage_(clip(bytes, 0, kMaxNameLength)) {}

  bool isRoot() const { return byteAt(storage_, 0) == 0; }
  std::string_view label() const { return textOf(clip(storage_, 1, byteAt(storage_, 0))); }
  NameView rest() const {
    return isRoot() ? *this : NameView(clip(storage_, 1 + size_t{storage_[0]}));
  }

  // With the final zero; kInvalidNameLength for an invalid name.
  size_t length() const;
  bool isValid() const { return length() != kInvalidNameLength; }

  // The name's own bytes, or none when it is invalid.
  Bytes wire() const { return storage_.first(isValid() ? length() : 0); }
  Bytes storage() const { return storage_; }

 private:
  Bytes storage_;
};

constexpr DomainName nameFromLabels(std::initializer_list<std::string_view> labels) {
  DomainName name;
  size_t size = 0;
  for (const std::string_view label : labels) {
    name.bytes[size++] = uint8_t(label.size());
    for (const char letter : label) name.bytes[size++] = uint8_t(letter);
  }
  return name;
}

inline constexpr DomainName kRootDomain;
inline constexpr DomainName kLocalDomain = nameFromLabels({"local"});
inline constexpr DomainName kReverseDomainIPv4 = nameFromLabels({"in-addr", "arpa"});
inline constexpr DomainName kReverseDomainIPv6 = nameFromLabels({"ip6", "arpa"});

// An invalid name gives the root.
DomainName copyOf(NameView name);

// "Equal" folds the ASCII letters and "identical" does not. Invalid names are neither.
bool DomainLabelsEqual(std::string_view a, std::string_view b);
bool DomainNamesEqual(NameView a, NameView b);
bool DomainNamesIdentical(NameView a, NameView b);
bool endsIn(NameView name, NameView domain);

// Whether multicast DNS is in charge of the name.
bool IsLocalDomainName(NameView name);

size_t DomainNameLengthWithLimit(Bytes readable);

// The length on the wire when the part that equals `earlier` becomes a pointer.
size_t EstimateNameLength(NameView name, NameView earlier);

int CountDomainLabels(NameView name);
NameView SkipDomainLabels(NameView name, int count);

// Each answers false, and leaves the name as it was, when a label or the name would be too long.
bool AddLiteralLabel(DomainName& name, std::string_view text);
bool AddDomainLabel(DomainName& name, const DomainLabel& label);
bool JoinDomainNames(DomainName& name, NameView tail);

// Dotted text, in which "\" takes the next byte, or a byte of three decimal digits, literally.
bool AppendDNSNameString(DomainName& name, std::string_view text);
bool DomainNameFromString(DomainName& name, std::string_view text);

// False when the text had to be cut.
bool LabelFromString(DomainLabel& label, std::string_view text);

// With an `escape` of 0 the text is given as it is.
std::string LabelToText(std::string_view label, char escape);

DomainName inLowerCase(NameView name);
uint32_t hashOf(Bytes bytes);
uint32_t DomainNameHash(NameView name);

}  // namespace mdns
