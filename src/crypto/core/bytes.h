// The forms in which bytes enter and leave the core, and rest in it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "primitives/secret_array.h"

namespace crypto {

using ByteView = std::span<const uint8_t>;

// An argument that was not given, as opposed to one of no bytes.
inline bool isMissing(ByteView bytes) { return bytes.data() == nullptr; }

// `target` may be `a` or `b`.
inline void xorBytes(uint8_t* target, const uint8_t* a, const uint8_t* b, size_t count) {
  for (size_t i = 0; i < count; ++i) target[i] = a[i] ^ b[i];
}

// Where a result goes. The caller sees to it that it fits; either half may be left out.
struct Output {
  uint8_t* bytes = nullptr;
  uint32_t* length = nullptr;

  void setLength(size_t count) const {
    if (length) *length = uint32_t(count);
  }
  void write(ByteView result) const {
    if (bytes) std::copy(result.begin(), result.end(), bytes);
    setLength(result.size());
  }
};

using primitives::SecretArray;

// Secret bytes of varying length. Whoever writes them keeps within `Capacity`.
template <size_t Capacity>
struct Octets {
  uint32_t length = 0;
  SecretArray<uint8_t, Capacity> bytes;

  bool empty() const { return length == 0; }
  ByteView view() const { return ByteView(bytes).first(length); }
  Output output() { return {bytes.data(), &length}; }
  void assign(ByteView value) { output().write(value); }

  // Makes them `count` zeros, to be filled in.
  std::span<uint8_t> reset(size_t count) {
    bytes.fill(0);
    length = uint32_t(count);
    return std::span<uint8_t>(bytes).first(count);
  }
};

}  // namespace crypto
