#include "mdns/wire/domain_name.h"

#include <algorithm>
#include <bit>
#include <optional>

#include "mdns/log.h"
#include "primitives/byte_order.h"

namespace mdns {
namespace {

constexpr DomainName kLocalDomains[] = {
    kLocalDomain,
    nameFromLabels({"254", "169", "in-addr", "arpa"}),
    nameFromLabels({"8", "e", "f", "ip6", "arpa"}),
    nameFromLabels({"9", "e", "f", "ip6", "arpa"}),
    nameFromLabels({"a", "e", "f", "ip6", "arpa"}),
    nameFromLabels({"b", "e", "f", "ip6", "arpa"}),
};

// Length bytes lie below the letters, so a whole name can be folded bytewise.
uint8_t folded(uint8_t byte) { return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte; }

bool equalFolded(Bytes a, Bytes b) { return std::ranges::equal(a, b, {}, folded, folded); }

// Takes what follows a backslash off the text.
std::optional<char> takeEscaped(std::string_view& text) {
  if (text.empty()) return {};
  if (text.size() >= 3 && std::ranges::all_of(text.substr(0, 3), isDigit)) {
    const int value = (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
    if (value <= UINT8_MAX) {
      text.remove_prefix(3);
      return char(value);
    }
  }
  const char literal = text.front();
  text.remove_prefix(1);
  return literal;
}

// Takes a label and its dot off the text.
std::optional<std::string> takeLabel(std::string_view& text) {
  std::string label;
  while (!text.empty()) {
    std::optional<char> letter = text.front();
    text.remove_prefix(1);
    if (letter == '.') break;
    if (letter == '\\') letter = takeEscaped(text);
    if (!letter) return {};
    label += *letter;
  }
  return label;
}

}  // namespace

size_t NameView::length() const { return DomainNameLengthWithLimit(storage_); }

size_t DomainNameLengthWithLimit(Bytes readable) {
  readable = clip(readable, 0, kMaxNameLength);
  for (size_t at = 0; at < readable.size(); at += 1 + size_t{readable[at]}) {
    if (readable[at] == 0) return at + 1;
    if (readable[at] > kMaxLabelLength) break;
  }
  return kInvalidNameLength;
}

DomainName copyOf(NameView name) {
  DomainName copy;
  std::ranges::copy(name.wire(), copy.bytes.begin());
  return copy;
}

bool DomainLabelsEqual(std::string_view a, std::string_view b) {
  return a.size() <= kMaxLabelLength && equalFolded(bytesOf(a), bytesOf(b));
}

bool DomainNamesEqual(NameView a, NameView b) {
  return a.isValid() && equalFolded(a.wire(), b.wire());
}

bool DomainNamesIdentical(NameView a, NameView b) {
  return a.isValid() && std::ranges::equal(a.wire(), b.wire());
}

bool endsIn(NameView name, NameView domain) {
  const int extraLabels = CountDomainLabels(name) - CountDomainLabels(domain);
  return extraLabels >= 0 && DomainNamesEqual(SkipDomainLabels(name, extraLabels), domain);
}

bool IsLocalDomainName(NameView name) {
  return std::ranges::any_of(kLocalDomains, [&](NameView local) { return endsIn(name, local); });
}

size_t EstimateNameLength(NameView name, NameView earlier) {
  if (!name.isValid()) return kInvalidNameLength;
  for (NameView tail = name; !tail.isRoot(); tail = tail.rest()) {
    if (DomainNamesEqual(tail, earlier)) return name.length() - tail.length() + kPointerSize;
  }
  return name.length();
}

int CountDomainLabels(NameView name) {
  int count = 0;
  for (; !name.isRoot(); name = name.rest()) ++count;
  return count;
}

NameView SkipDomainLabels(NameView name, int count) {
  for (; count > 0; --count) name = name.rest();
  return name;
}

bool AddLiteralLabel(DomainName& name, std::string_view text) {
  const size_t length = NameView(name).length();
  if (text.size() > kMaxLabelLength || length + 1 + text.size() > kMaxNameLength) return false;
  name.bytes[length - 1] = uint8_t(text.size());
  *std::ranges::copy(bytesOf(text), name.bytes.begin() + length).out = 0;
  return true;
}

bool AddDomainLabel(DomainName& name, const DomainLabel& label) {
  return label.bytes[0] <= kMaxLabelLength && AddLiteralLabel(name, label.text());
}

bool JoinDomainNames(DomainName& name, NameView tail) {
  const size_t end = NameView(name).length() - 1;
  if (end + tail.length() > kMaxNameLength) return false;
  const DomainName copy = copyOf(tail);  // the tail may be part of the name
  std::ranges::copy(NameView(copy).wire(), name.bytes.begin() + end);
  return true;
}

bool AppendDNSNameString(DomainName& name, std::string_view text) {
  DomainName longer = name;
  for (std::string_view rest = text; !rest.empty();) {
    if (rest.front() == '.') {
      logError("AppendDNSNameString: Illegal empty label in name \"%s\"", text);
      return false;
    }
    const auto label = takeLabel(rest);
    if (!label || !AddLiteralLabel(longer, *label)) return false;
  }
  name = longer;
  return true;
}

bool DomainNameFromString(DomainName& name, std::string_view text) {
  name = {};
  return AppendDNSNameString(name, text);
}

bool LabelFromString(DomainLabel& label, std::string_view text) {
  const Bytes kept = clip(bytesOf(text), 0, kMaxLabelLength);
  DomainLabel made{{uint8_t(kept.size())}};
  std::ranges::copy(kept, made.bytes.begin() + 1);
  label = made;
  return kept.size() == text.size();
}

std::string LabelToText(std::string_view label, char escape) {
  std::string text;
  for (const char letter : label) {
    if (escape && uint8_t(letter) <= ' ') {
      text += formatText("%c%03d", {escape, letter});
      continue;
    }
    if (escape && (letter == '.' || letter == escape)) text += escape;
    text += letter;
  }
  return text;
}

DomainName inLowerCase(NameView name) {
  DomainName lower;
  std::ranges::transform(name.wire(), lower.bytes.begin(), folded);
  return lower;
}

uint32_t hashOf(Bytes bytes) {
  uint32_t sum = 0;
  for (; bytes.size() >= 2; bytes = bytes.subspan(2)) {
    sum = std::rotl(sum + primitives::loadBig<uint16_t>(bytes.data()), 3);
  }
  return sum + (uint32_t{byteAt(bytes, 0)} << 8);
}

uint32_t DomainNameHash(NameView name) {
  const DomainName lower = inLowerCase(name);
  return hashOf(Bytes(lower.bytes).first(NameView(lower).length() - 1));
}

}  // namespace mdns
