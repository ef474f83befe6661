// The entropy-coded bytes of a scan. They pass through a window from which the stuffed zeros have
// been removed, so that the Huffman decoder meets neither markers nor an end: from a marker on, and
// from the end of the stream, it reads zeros.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "codec/jpeg/bit_reader.h"

namespace codec::jpeg {

class CodedData {
 public:
  // `stream` is everything after the scan header.
  explicit CodedData(std::span<const uint8_t> stream) : stream_(stream) {}
  CodedData(const CodedData&) = delete;
  CodedData& operator=(const CodedData&) = delete;

  BitReader start() { return slideTo(0); }

  // Lets `bits` read one more block, however damaged.
  void prepareBlock(BitReader& bits) {
    if (bits.next() > slideMark_) [[unlikely]] {
      bits = slideTo(bits.offsetFrom(window_.data()));
    }
  }

  // Goes on at the next whole byte, and over a restart marker if one stands there.
  BitReader restart(BitReader bits);

  // The stream after the coded data; none unless `bits` has read into its last byte.
  std::optional<std::span<const uint8_t>> finish(BitReader bits);

 private:
  // 64 codes and values of 16 bits each, and the words that a reader loads ahead.
  static constexpr size_t kBlockReach = 64 * 4 + 4 * sizeof(BitReader::Word);
  static constexpr size_t kCapacity = 4096;

  BitReader slideTo(size_t bitOffset);
  void fill();
  void discard(size_t bytes);
  size_t nextWholeByte(BitReader bits) const;

  std::span<const uint8_t> stream_;  // what has not entered the window yet
  bool stopped_ = false;             // stream_ is empty or starts with a marker
  std::array<uint8_t, kCapacity + kBlockReach> window_;
  size_t size_ = 0;  // zeros follow these bytes of the window
  const uint8_t* slideMark_ = nullptr;
};

}  // namespace codec::jpeg
