// The framework's own formatter. It resembles printf, and log lines rely on where it differs:
//
//   %[-][+][#][0][width][.precision][t][l]conversion       with the flags in just this order
//
//   s        text; "%ts" prints nothing for null, where "%s" prints "(null)"; "%ls" takes UTF-16
//   c        a character; "%lc" takes a UTF-16 unit
//   d i u    32 bits, or 64 with "l"; zero has no sign
//   x X p o O  always 32 bits; "#" puts its prefix before zero too
//   f        a double; precision 0 cuts instead of rounding; the whole part saturates at 32 bits
//
// Only "f" has a precision. Zeros pad where spaces would: "00-42", and left-justified "42000". An
// unknown conversion is echoed.
#pragma once

#include <array>
#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "framework/base/kf_string.h"

namespace KelvaneFramework {

// One argument. It knows its kind, so a conversion of another kind prints zero or a null text.
struct FormatArgument {
  FormatArgument() = default;
  FormatArgument(std::nullptr_t) {}
  FormatArgument(const char* value) : text(value) {}
  FormatArgument(const char16_t* value) : wideText(value) {}
  FormatArgument(const void* value) : integer(reinterpret_cast<uintptr_t>(value)) {}
  FormatArgument(double value) : real(value) {}
  FormatArgument(std::chrono::milliseconds value) : integer(value.count()) {}
  template <typename T>
  requires std::integral<T> || std::is_enum_v<T> FormatArgument(T value)
      : integer(uint64_t(value)) {}

  uint64_t integer = 0;
  double real = 0;
  const char* text = nullptr;
  const char16_t* wideText = nullptr;
};

using FormatArguments = std::span<const FormatArgument>;

template <typename... Args>
std::array<FormatArgument, sizeof...(Args)> MakeFormatArguments(const Args&... args) {
  return {FormatArgument(args)...};
}

// Each terminates its output and returns the number of characters before the terminator. Only
// KFVSnprintf cuts what does not fit; the others need a buffer that is known to be large enough.
uint32_t KFVSnprintf(char* buffer, uint32_t size, const char* format, FormatArguments arguments);
uint32_t KFVSprintf(char* buffer, const char* format, FormatArguments arguments);

template <typename... Args>
uint32_t KFSprintf(char* buffer, const char* format, const Args&... args) {
  return KFVSprintf(buffer, format, MakeFormatArguments(args...));
}

// "1.05" for 1 and 5.
TKFString FormatVersion(uint8_t first, uint8_t second);

// Reads at most `maxLength` digits (0: no practical limit) in a base up to 16. Anything but a
// digit, and a value above 2147483647, give 0.
uint32_t ParseUnsigned(const char* text, uint32_t maxLength, uint32_t base);

}  // namespace KelvaneFramework
