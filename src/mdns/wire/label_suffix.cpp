#include "mdns/wire/label_suffix.h"

#include <string>

#include "mdns/random.h"

namespace mdns {
namespace {

std::string_view openingOf(LabelStyle style) { return style == LabelStyle::Plain ? "-" : " ("; }
std::string_view closingOf(LabelStyle style) { return style == LabelStyle::Plain ? "" : ")"; }

bool dropEnding(std::string_view& text, std::string_view ending) {
  if (!text.ends_with(ending)) return false;
  text.remove_suffix(ending.size());
  return true;
}

bool startsLowSurrogate(std::string_view text) {
  return byteAt(bytesOf(text), 0) == 0xED && (byteAt(bytesOf(text), 1) & 0xF0) == 0xB0;
}

}  // namespace

void BumpLabelSuffix(DomainLabel& label, LabelStyle style) {
  // So many conflicts mean a crowd of equal devices, which counting in step would not get apart.
  constexpr uint32_t kFirstRandomStep = 10;
  constexpr uint32_t kLargestExtraStep = 99;

  uint32_t value = HasLabelSuffix(label, style) ? StripLabelSuffix(label, style) : 0;
  if (value >= kFirstRandomStep) value += mDNSRandomUpTo(kLargestExtraStep);
  AddLabelSuffix(label, value == 0 ? 2 : value + 1, style);
}

bool HasLabelSuffix(const DomainLabel& label, LabelStyle style) {
  std::string_view text = label.text();
  if (!dropEnding(text, closingOf(style)) || text.empty() || !isDigit(text.back())) return false;
  text.remove_suffix(1);
  while (text.size() > 2 && isDigit(text.back())) text.remove_suffix(1);
  return text.ends_with(openingOf(style));
}

uint32_t StripLabelSuffix(DomainLabel& label, LabelStyle style) {
  std::string_view text = label.text();
  dropEnding(text, closingOf(style));
  uint32_t value = 0;
  for (uint32_t weight = 1; !text.empty() && isDigit(text.back()); weight *= 10) {
    value += weight * uint32_t(text.back() - '0');
    text.remove_suffix(1);
  }
  dropEnding(text, openingOf(style));
  LabelFromString(label, text);
  return value;
}

void AddLabelSuffix(DomainLabel& label, uint32_t value, LabelStyle style) {
  std::string_view text = label.text();
  while (style == LabelStyle::RichText && dropEnding(text, " ")) continue;

  std::string suffix(openingOf(style));
  suffix.append(std::to_string(value)).append(closingOf(style));
  text = text.substr(0, CutUTF8Text(text, kMaxLabelLength - suffix.size()));
  LabelFromString(label, std::string(text) + suffix);
}

size_t CutUTF8Text(std::string_view text, size_t maximum) {
  if (text.size() <= maximum) return text.size();
  size_t cut = maximum;
  while (cut > 0 && (isUtf8Continuation(text[cut]) || startsLowSurrogate(text.substr(cut)))) --cut;
  while (cut > 0 && uint8_t(text[cut - 1]) <= ' ') --cut;
  return cut;
}

}  // namespace mdns
