// Reads bits, most significant first, through a buffer of one machine word. It never looks for the
// end of its bytes: CodedData sees to it that there are enough. Small enough to live in registers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "primitives/byte_order.h"

namespace codec::jpeg {

class BitReader {
 public:
  using Word = size_t;
  static constexpr unsigned kWordBits = std::numeric_limits<Word>::digits;

  // Starts `offset` bits after `bytes`.
  BitReader(const uint8_t* bytes, size_t offset) : next_(bytes + offset / 8) {
    refill();
    take(offset % 8);
    refill();
  }

  // Afterwards the whole word can be peeked at, and all but 8 bits of it can be taken.
  void refill() {
    word_ |= primitives::loadBig<Word>(next_) >> count_;
    next_ += (kWordBits - 1 - count_) / 8;
    count_ |= kWordBits - 8;
  }

  unsigned peek(unsigned bits) const { return unsigned(word_ >> (kWordBits - bits)); }

  // The bits come back at the low end; what stands above them is arbitrary.
  unsigned take(unsigned bits) {
    const Word taken = std::rotl(word_, int(bits));
    word_ <<= bits;
    count_ -= bits;
    return unsigned(taken);
  }

  // The first byte that has not been loaded, less than a word ahead of the first unread bit.
  const uint8_t* next() const { return next_; }
  size_t offsetFrom(const uint8_t* bytes) const { return size_t(next_ - bytes) * 8 - count_; }

 private:
  Word word_ = 0;
  unsigned count_ = 0;  // the unread bits in word_ that lie before next_
  const uint8_t* next_;
};

}  // namespace codec::jpeg
