/*
 * Turns bytes into hex text and back, and makes repeatable filler data. The hex functions share
 * one table of digits, in which a digit's position is its value.
 */
#include "support/bytes.h"

#include <cctype>
#include <random>
#include <stdexcept>

namespace test {
namespace {

constexpr std::string_view kDigits = "0123456789abcdef";

}  // namespace

Bytes fromHex(std::string_view digits) {
  Bytes bytes;
  bool halfDone = false;
  for (const unsigned char digit : digits) {
    if (std::isspace(digit)) continue;
    const size_t value = kDigits.find(char(std::tolower(digit)));
    if (value == kDigits.npos) throw std::invalid_argument("not a hex digit");
    if (!halfDone) bytes.push_back(0);
    // For "4f" the first digit leaves 0x04, and the second shifts it to 0x40 and adds 0xf.
    bytes.back() = uint8_t(bytes.back() << 4 | value);
    halfDone = !halfDone;
  }
  if (halfDone) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

std::string toHex(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t byte : bytes) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes noise(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  // The generator's raw output is fixed by the standard, unlike that of the library's
  // distributions.
  for (uint8_t& byte : bytes) byte = uint8_t(generator());
  return bytes;
}

}  // namespace test
