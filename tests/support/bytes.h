// Byte strings as tests write and compare them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

// White space between the digits is ignored; anything else throws.
Bytes fromHex(std::string_view digits);

// Lower case, without spaces.
std::string toHex(std::span<const uint8_t> bytes);

Bytes bytesOf(std::string_view text);

// The same bytes for the same seed, on every machine.
Bytes noise(size_t size, uint32_t seed);

}  // namespace test
