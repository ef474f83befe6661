/*
 * Builds the tables that DecodeHuffman reads. The constructor numbers the codes in sequence,
 * doubling at each new length; every symbol gets an entry in entries_, and short codes also go to
 * lookup_. search serves the rest.
 */
#include "codec/jpeg/huffman_table.h"

#include <algorithm>

namespace codec::jpeg {
namespace {

constexpr uint8_t kSixteenZeros = 0xF0;
constexpr uint8_t kMaxValueLength = 16;

}  // namespace

HuffmanTable::HuffmanTable(Kind kind, std::span<const uint8_t> counts,
                           std::span<const uint8_t> symbols) {
  uint32_t code = 0;
  uint32_t index = 0;
  for (unsigned length = 1; length <= kMaxCodeLength; ++length, code *= 2) {
    // May wrap, which the addition in search undoes: code 4 with index 2 stores -2.
    indexOffset_[length] = index - code;
    for (unsigned i = 0; i < counts[length - 1]; ++i, ++code, ++index) {
      entries_[index] = entryFor(kind, symbols[index]);
      addToLookup(code, length, entries_[index]);
    }
    codeEnd_[length] = code;
  }
}

HuffmanTable::Entry HuffmanTable::entryFor(Kind kind, uint8_t symbol) {
  const uint8_t length = kind == Kind::Dc ? symbol : symbol % 16;
  // The AC symbol 0x23 means two zeros and a value of 3 bits, so a step of 3.
  const uint8_t step = kind == Kind::Dc ? 0 : symbol / 16 + 1;
  const bool endsBlock =
      kind == Kind::Dc ? length > kMaxValueLength : length == 0 && symbol != kSixteenZeros;
  if (endsBlock) return {.step = kEndOfBlock};
  return {length, step, uint16_t((1u << length) - 1)};
}

void HuffmanTable::addToLookup(uint32_t code, unsigned length, Entry entry) {
  // A damaged table may count more codes than their length has room for.
  const bool isReachable = code >> length == 0;
  entry.length = uint8_t(entry.length + length);
  if (!isReachable || length > kLookupBits || entry.length > kMaxEntryLength) return;
  const unsigned freeBits = kLookupBits - length;
  // Every continuation of the code gets the entry: code 5 of 3 bits fills 128 places from 640.
  std::fill_n(&lookup_[code << freeBits], 1u << freeBits, entry);
}

HuffmanTable::Code HuffmanTable::search(uint32_t nextBits) const {
  for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
    const uint32_t code = nextBits >> (kMaxCodeLength - length);
    // Codes of one length run on from the shorter ones, so the first length that fits is the right
    // one.
    if (code < codeEnd_[length]) return {length, entries_[code + indexOffset_[length]]};
  }
  return {kMaxCodeLength, {.step = kEndOfBlock}};
}

}  // namespace codec::jpeg
