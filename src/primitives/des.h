#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "primitives/secret_array.h"

namespace primitives {

// The DES block cipher (FIPS 46-3). Blocks are numbers whose highest byte is the block's first.
class Des {
 public:
  static constexpr size_t kBlockSize = 8;
  static constexpr size_t kKeySize = 8;

  // The parity bits are ignored, and weak keys are accepted.
  explicit Des(std::span<const uint8_t, kKeySize> key);

  uint64_t encrypt(uint64_t block) const;
  uint64_t decrypt(uint64_t block) const;

 private:
  SecretArray<uint64_t, 16> roundKeys_;
};

}  // namespace primitives
