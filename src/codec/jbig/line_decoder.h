// Decodes one line after another, each pixel in the context of its neighbours. A copy of the object
// holds everything that decoding a line changes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/jbig/arithmetic_decoder.h"
#include "codec/jbig/header.h"

namespace codec::jbig {

struct Lines {
  // Empty where they would lie above the image.
  std::span<const uint8_t> twoAbove;
  std::span<const uint8_t> above;
  std::span<uint8_t> current;  // white on entry
};

class LineDecoder {
 public:
  explicit LineDecoder(const Header& header) : header_(header) {}

  ArithmeticDecoder& coder() { return coder_; }

  // The adaptive pixel lies `adaptiveOffset` to the left, or for 0 at its place in the line above.
  void decode(const Lines& lines, uint8_t adaptiveOffset);

  // Forgets what the lines so far have taught it.
  void reset();

 private:
  static constexpr size_t kContexts = 1024;

  template <typename Template>
  void decodeWith(const Lines& lines, uint8_t adaptiveOffset);
  template <typename Template, bool kAdaptiveMoved>
  void decodePixels(Lines lines, unsigned adaptiveOffset);

  Header header_;
  ArithmeticDecoder coder_;
  std::array<Estimate, kContexts> estimates_;
  bool typical_ = false;  // the last line repeated the one above it
};

}  // namespace codec::jbig
