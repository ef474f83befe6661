#include "smb/client/normalization.h"

#include <algorithm>
#include <utility>

#include "smb/client/unicode_tables.h"

namespace smb {
namespace {

constexpr char16_t kFirstSyllable = 0xAC00;
constexpr char16_t kFirstLead = 0x1100;
constexpr char16_t kFirstVowel = 0x1161;
constexpr char16_t kNoTrail = 0x11A7;
constexpr int kLeads = 19;
constexpr int kVowels = 21;
constexpr int kTrails = 28;
constexpr int kSyllables = kLeads * kVowels * kTrails;

constexpr bool among(char16_t unit, int first, int count) {
  return unit >= first && unit < first + count;
}

std::optional<Composite> partsOf(char16_t unit) {
  if (among(unit, kFirstSyllable, kSyllables)) {
    const int index = unit - kFirstSyllable;
    if (const int trail = index % kTrails) {
      return Composite{unit, char16_t(unit - trail), char16_t(kNoTrail + trail)};
    }
    return Composite{unit, char16_t(kFirstLead + index / kTrails / kVowels),
                     char16_t(kFirstVowel + index / kTrails % kVowels)};
  }
  const auto row = std::ranges::lower_bound(kDecompositions, unit, {}, &Composite::unit);
  if (row == std::end(kDecompositions) || row->unit != unit) return {};
  return *row;
}

}  // namespace

void Decomposed::add(char16_t unit) {
  if (const auto parts = partsOf(unit)) {
    add(parts->base);
    if (parts->mark != 0) add(parts->mark);
  } else {
    units_[size_++] = unit;
  }
}

std::optional<char16_t> composed(char16_t base, char16_t mark) {
  if (among(base, kFirstLead, kLeads) && among(mark, kFirstVowel, kVowels)) {
    return kFirstSyllable + ((base - kFirstLead) * kVowels + (mark - kFirstVowel)) * kTrails;
  }
  if (among(base, kFirstSyllable, kSyllables) && (base - kFirstSyllable) % kTrails == 0 &&
      among(mark, kNoTrail + 1, kTrails - 1)) {
    return base + (mark - kNoTrail);
  }

  const auto pairIn = [](uint16_t row) {
    return std::pair(kDecompositions[row].mark, kDecompositions[row].base);
  };
  const auto row = std::ranges::lower_bound(kCompositions, std::pair(mark, base), {}, pairIn);
  if (row == std::end(kCompositions) || pairIn(*row) != std::pair(mark, base)) return {};
  return kDecompositions[*row].unit;
}

uint8_t combiningClass(char16_t unit) {
  const auto range = std::ranges::lower_bound(kCombiningClasses, unit, {}, &ClassRange::last);
  return range != std::end(kCombiningClasses) && range->first <= unit ? range->value : 0;
}

}  // namespace smb
