#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "primitives/secret_array.h"

namespace primitives {

// Cuts a message into the blocks of a hash function of the MD and SHA families, and pads its end.
// `compress` is called with a pointer to each full block.
template <size_t BlockSize>
class BlockBuffer {
 public:
  uint64_t bitCount() const { return byteCount_ * 8; }

  void add(std::span<const uint8_t> bytes, auto compress) {
    while (!bytes.empty()) {
      const size_t held = byteCount_ % BlockSize;
      const size_t count = std::min(BlockSize - held, bytes.size());
      if (count == BlockSize) {
        compress(bytes.data());
      } else {
        std::copy_n(bytes.data(), count, block_.data() + held);
        if (held + count == BlockSize) compress(block_.data());
      }
      byteCount_ += count;
      bytes = bytes.subspan(count);
    }
  }

  // Adds a one bit, and as many zeros as make `lengthField` the end of a block.
  void finish(std::span<const uint8_t> lengthField, auto compress) {
    static constexpr std::array<uint8_t, BlockSize> kPadding = {0x80};
    const size_t size = BlockSize - (byteCount_ + lengthField.size()) % BlockSize;
    add(std::span(kPadding).first(size), compress);
    add(lengthField, compress);
  }

 private:
  SecretArray<uint8_t, BlockSize> block_;
  uint64_t byteCount_ = 0;
};

}  // namespace primitives
