// Looking up the texts under which values are logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace KelvaneFramework::QTRXSDK {

// `names` are those of the values from 0 on.
constexpr const char* nameOf(auto value, std::span<const char* const> names,
                             const char* otherwise = "") {
  return size_t(value) < names.size() ? names[size_t(value)] : otherwise;
}

// `names` are those of the bits from the lowest on. A blank follows each name.
inline std::string namesOfBits(uint32_t bits, std::span<const char* const> names) {
  std::string text;
  for (size_t bit = 0; bit < names.size(); ++bit) {
    if ((bits >> bit & 1) != 0) text.append(names[bit]).append(" ");
  }
  return text;
}

}  // namespace KelvaneFramework::QTRXSDK
