#include "scan/resolution.h"

#include <bit>
#include <iterator>

namespace KelvaneFramework::QTRXSDK {
namespace {

struct Flag {
  DotsPerInch dots;
  const char* name;
};

// From the lowest bit on.
constexpr Flag kFlags[] = {
    {{75, 75}, "_75x75"},         {{100, 100}, "_100x100"},     {{150, 150}, "_150x150"},
    {{200, 200}, "_200x200"},     {{300, 300}, "_300x300"},     {{300, 600}, "_300x600"},
    {{600, 300}, "_600x300"},     {{600, 600}, "_600x600"},     {{600, 1200}, "_600x1200"},
    {{600, 2400}, "_600x2400"},   {{1200, 600}, "_1200x600"},   {{1200, 1200}, "_1200x1200"},
    {{1200, 2400}, "_1200x2400"}, {{2400, 2400}, "_2400x2400"}, {{2400, 4800}, "_2400x4800"},
    {{4800, 4800}, "_4800x4800"}, {{4800, 9600}, "_4800x9600"}, {{9600, 9600}, "_9600x9600"},
};
constexpr size_t kFlagCount = std::size(kFlags);

const Flag* find(QTRXResolution flag) {
  const auto bits = uint32_t(flag);
  if (!std::has_single_bit(bits) || bits >> kFlagCount != 0) return nullptr;
  return &kFlags[std::countr_zero(bits)];
}

}  // namespace

QTRXResolution resolutionOf(DotsPerInch dots) {
  for (size_t bit = 0; bit < kFlagCount; ++bit) {
    if (kFlags[bit].dots == dots) return QTRXResolution(1u << bit);
  }
  return QTRXResolution::UNDEFINED;
}

std::optional<DotsPerInch> dotsPerInchOf(QTRXResolution flag) {
  if (const Flag* found = find(flag)) return found->dots;
  return std::nullopt;
}

const char* QTRXResolutionToText(QTRXResolution flag) {
  if (const Flag* found = find(flag)) return found->name;
  return flag == QTRXResolution::UNDEFINED ? "UNDEFINED" : "";
}

const char* dotsPerInchToText(uint32_t dots) {
  static constexpr struct {
    uint32_t dots;
    const char* name;
  } kNames[] = {
      {75, "_75"},   {100, "_100"},   {150, "_150"},   {200, "_200"},   {300, "_300"},
      {600, "_600"}, {1200, "_1200"}, {2400, "_2400"}, {4800, "_4800"}, {9600, "_9600"},
  };
  for (const auto& entry : kNames) {
    if (entry.dots == dots) return entry.name;
  }
  return "";
}

std::string resolutionSetToText(QTRXResolutionSet set) {
  std::string text;
  const auto add = [&](const char* name) { text.append(text.empty() ? "" : ", ").append(name); };
  for (size_t bit = 0; bit < kFlagCount; ++bit) {
    const char* withoutUnderscore = kFlags[bit].name + 1;
    if ((set >> bit & 1) != 0) add(withoutUnderscore);
  }
  if (set >> kFlagCount != 0) add("<unknown>");
  if (set == 0) add("<void>");
  return text;
}

}  // namespace KelvaneFramework::QTRXSDK
