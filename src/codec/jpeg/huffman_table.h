// Decodes a Huffman code together with the value that follows it, mostly with one look-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/jpeg/bit_reader.h"

namespace codec::jpeg {

class HuffmanTable {
 public:
  enum class Kind { Dc, Ac };

  static constexpr unsigned kMaxCodeLength = 16;
  static constexpr size_t kMaxCodes = 256;

  // A step that leads further than any run can. Invalid codes and sizes take it too.
  static constexpr uint8_t kEndOfBlock = 128;

  struct Coefficient {
    unsigned step;  // how far it lies beyond the one before it, in zigzag order; 0 for DC
    int value;
  };

  // `counts` has the number of codes of each length; `symbols` has their sum, at most kMaxCodes.
  HuffmanTable(Kind kind, std::span<const uint8_t> counts, std::span<const uint8_t> symbols);

  [[gnu::always_inline]] Coefficient DecodeHuffman(BitReader& bits) const {
    // The look-up need not wait for the refill: the previous code has left enough bits.
    Entry entry = lookup_[bits.peek(kLookupBits)];
    bits.refill();
    if (entry.length == 0) [[unlikely]] {
      const Code code = search(bits.peek(kMaxCodeLength));
      bits.take(code.length);
      bits.refill();
      entry = code.entry;
    }
    const int mask = entry.valueMask;
    const int value = int(bits.take(entry.length) & unsigned(mask));
    // The lower half of the values stands for negative numbers. No branch could predict which.
    const int isNegative = (2 * value - mask) >> 31;
    return {entry.step, value - (mask & isNegative)};
  }

 private:
  static constexpr unsigned kLookupBits = 10;
  // What may be taken at once from the narrowest word, leaving enough for the next look-up.
  static constexpr unsigned kMaxEntryLength = 32 - kLookupBits;

  struct Entry {
    uint8_t length;  // of the value; in lookup_ with its code, and 0 where a search is needed
    uint8_t step;
    uint16_t valueMask;
  };
  struct Code {
    unsigned length;
    Entry entry;
  };

  static Entry entryFor(Kind kind, uint8_t symbol);
  void addToLookup(uint32_t code, unsigned length, Entry entry);
  Code search(uint32_t nextBits) const;

  std::array<Entry, size_t{1} << kLookupBits> lookup_{};
  std::array<Entry, kMaxCodes> entries_{};
  // By length: the code after the last, and what turns a code into its index in entries_.
  std::array<uint32_t, kMaxCodeLength + 1> codeEnd_{};
  std::array<uint32_t, kMaxCodeLength + 1> indexOffset_{};
};

}  // namespace codec::jpeg
