// The tables that a stream has defined so far.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "codec/jpeg/block.h"
#include "codec/jpeg/huffman_table.h"

namespace codec::jpeg {

class Tables {
 public:
  // Both take a segment's bytes after its length, and return false when they are malformed.
  bool ReadDQT(std::span<const uint8_t> body);
  bool ReadDHT(std::span<const uint8_t> body);

  // Null for a table that has not been defined.
  const Block* quantization(size_t id) const { return find(quantization_, id); }
  const HuffmanTable* dc(size_t id) const { return find(dc_, id); }
  const HuffmanTable* ac(size_t id) const { return find(ac_, id); }

 private:
  static constexpr size_t kIds = 2;

  template <typename Table>
  using Slots = std::array<std::optional<Table>, kIds>;

  template <typename Table>
  static const Table* find(const Slots<Table>& slots, size_t id) {
    return id < kIds && slots[id] ? &*slots[id] : nullptr;
  }

  Slots<Block> quantization_;
  Slots<HuffmanTable> dc_;
  Slots<HuffmanTable> ac_;
};

}  // namespace codec::jpeg
