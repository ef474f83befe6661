// Resolutions as flags, one for each pair of dots per inch across and along.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace KelvaneFramework::QTRXSDK {

// A higher resolution has a higher flag.
enum class QTRXResolution : uint32_t {
  UNDEFINED = 0,
  _75x75 = 0x1,
  _100x100 = 0x2,
  _150x150 = 0x4,
  _200x200 = 0x8,
  _300x300 = 0x10,
  _300x600 = 0x20,
  _600x300 = 0x40,
  _600x600 = 0x80,
  _600x1200 = 0x100,
  _600x2400 = 0x200,
  _1200x600 = 0x400,
  _1200x1200 = 0x800,
  _1200x2400 = 0x1000,
  _2400x2400 = 0x2000,
  _2400x4800 = 0x4000,
  _4800x4800 = 0x8000,
  _4800x9600 = 0x10000,
  _9600x9600 = 0x20000,
};

// The bitwise or of flags.
using QTRXResolutionSet = uint32_t;

constexpr bool contains(QTRXResolutionSet set, QTRXResolution flag) {
  return (set & uint32_t(flag)) != 0;
}

struct DotsPerInch {
  uint32_t x = 0;
  uint32_t y = 0;

  bool operator==(const DotsPerInch&) const = default;
};

// UNDEFINED for a pair that has no flag.
QTRXResolution resolutionOf(DotsPerInch dots);

// Nothing unless `flag` is exactly one flag.
std::optional<DotsPerInch> dotsPerInchOf(QTRXResolution flag);

// The enumerator's name; empty for any other value.
const char* QTRXResolutionToText(QTRXResolution flag);

// As "_300"; empty for a number that is in no flag.
const char* dotsPerInchToText(uint32_t dots);

// As "75x75, 300x300"; "<void>" for the empty set, and "<unknown>" for bits that are no flags.
std::string resolutionSetToText(QTRXResolutionSet set);

}  // namespace KelvaneFramework::QTRXSDK
