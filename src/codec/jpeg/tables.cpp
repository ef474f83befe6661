/*
 * Parses the segments that define quantization and Huffman tables into slots by id. A later
 * definition replaces an earlier one, and a failure keeps the tables already stored.
 */
#include "codec/jpeg/tables.h"

#include <numeric>

#include "primitives/byte_reader.h"

namespace codec::jpeg {

bool Tables::ReadDQT(std::span<const uint8_t> body) {
  constexpr size_t kTableSize = 1 + kBlockSize;
  // Any other segment has 16-bit values or more tables than there are ids, and defines nothing.
  if (body.size() != kTableSize && body.size() != kIds * kTableSize) return true;

  primitives::ByteReader reader(body);
  while (reader.remaining() != 0) {
    const size_t id = reader.u8();
    if (id >= kIds) return false;
    Block& table = quantization_[id].emplace();
    // Values arrive in zigzag order and are stored by the same mapping that the scan decoder uses
    // for coefficients, so the two blocks match index by index.
    for (const uint8_t index : kZigzag) table[index] = reader.u8();
  }
  return true;
}

bool Tables::ReadDHT(std::span<const uint8_t> body) {
  primitives::ByteReader reader(body);
  while (reader.remaining() != 0) {
    const uint8_t kindAndId = reader.u8();
    // The high four bits are the kind and the low four the id: 0x11 has kind 1 and id 1.
    const auto kind = HuffmanTable::Kind(kindAndId / 16);
    const size_t id = kindAndId % 16;
    const auto counts = reader.take(HuffmanTable::kMaxCodeLength);
    const auto symbols = reader.take(std::accumulate(counts.begin(), counts.end(), size_t{0}));
    if (reader.failed() || symbols.size() > HuffmanTable::kMaxCodes) return false;
    if (kind > HuffmanTable::Kind::Ac || id >= kIds) return false;
    (kind == HuffmanTable::Kind::Dc ? dc_ : ac_)[id].emplace(kind, counts, symbols);
  }
  return true;
}

}  // namespace codec::jpeg
