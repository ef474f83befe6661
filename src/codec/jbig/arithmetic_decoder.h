// The adaptive binary arithmetic decoder of T.82, clause 6.8. Small enough to live in registers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/jbig/marker.h"

namespace codec::jbig {

// What has been learnt about the decisions in one context.
class Estimate {
 public:
  // The share of the interval that the less probable decision gets (LSZ).
  uint32_t lessProbableSize() const { return size_; }
  unsigned moreProbable() const { return moreProbable_; }

  // Moves to the next state, after a decision that narrowed the interval below its minimum.
  void adapt(bool wasMoreProbable);

 private:
  uint16_t size_ = 0x5A1D;  // of state_, kept here to spare each decision a dependent load
  uint8_t state_ = 0;
  uint8_t moreProbable_ = 0;
};

class ArithmeticDecoder {
 public:
  // The coded bytes to read next, still stuffed and without a marker. Zeros follow them.
  void setInput(std::span<const uint8_t> coded) {
    next_ = coded.data();
    end_ = coded.data() + coded.size();
    ranOut_ = false;
  }
  size_t unreadBytes() const { return size_t(end_ - next_); }
  // Whether any of those zeros has been read.
  bool ranOut() const { return ranOut_; }

  // Begins a stripe.
  void start() {
    code_ = 0;
    readByte();
    shiftCode(16);
    interval_ = 2 * kMinInterval;
  }

  [[gnu::always_inline]] unsigned decode(Estimate& estimate) {
    const uint32_t size = estimate.lessProbableSize();
    const unsigned moreProbable = estimate.moreProbable();
    interval_ -= size;
    const bool inUpperPart = codeHigh() >= interval_;
    if (!inUpperPart && interval_ >= kMinInterval) [[likely]] {
      return moreProbable;
    }

    // The larger part always stands for the more probable decision.
    const bool isMoreProbable = inUpperPart == (interval_ < size);
    if (inUpperPart) {
      code_ -= interval_ << 16;
      interval_ = size;
    }
    const int shift = std::countl_zero(uint16_t(interval_));
    interval_ <<= shift;
    shiftCode(shift);
    estimate.adapt(isMoreProbable);
    return moreProbable ^ !isMoreProbable;
  }

  // Takes `count` decisions at once if all are 0 and none of them makes the estimate adapt.
  bool skipZeros(const Estimate& estimate, uint32_t count) {
    const uint32_t size = count * estimate.lessProbableSize();
    if (estimate.moreProbable() != 0 || interval_ < kMinInterval + size) return false;
    if (codeHigh() >= interval_ - size) return false;
    interval_ -= size;
    return true;
  }

 private:
  static constexpr uint32_t kMinInterval = 0x8000;

  uint32_t codeHigh() const { return code_ >> 16; }

  void shiftCode(int bits) {
    while (bits >= bitsLeft_) {
      code_ <<= bitsLeft_;
      bits -= bitsLeft_;
      readByte();
    }
    code_ <<= bits;
    bitsLeft_ -= bits;
  }

  void readByte() {
    bitsLeft_ = 8;
    if (next_ == end_) {
      ranOut_ = true;
      return;
    }
    code_ += uint32_t{*next_} << 8;
    next_ += *next_ == kEscape ? kMarkerSize : 1;
  }

  uint32_t code_ = 0;      // C
  uint32_t interval_ = 0;  // A
  int bitsLeft_ = 0;       // CT
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  bool ranOut_ = false;
};

}  // namespace codec::jbig
