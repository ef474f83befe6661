#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Fills `bytes` from the system's source for keys. After a failure they must not be used.
[[nodiscard]] bool randomBytes(std::span<uint8_t> bytes);

// Tests put a predictable or a failing source in its place; null brings the system's back.
using RandomSource = bool (*)(std::span<uint8_t> bytes);
void replaceRandomSource(RandomSource source);

// The system's source, whatever stands in its place.
[[nodiscard]] bool systemRandomBytes(std::span<uint8_t> bytes);

}  // namespace platform
