// Decodes JBIG (ITU-T T.82) streams of one layer and one plane. The stream may arrive in pieces;
// the result is the same wherever it is cut, except that a NEWLEN cannot take back lines which an
// earlier call has returned. That needs a NEWLEN that comes later than T.82 allows, or a cut just
// before the NEWLEN's code where the pieces so far are a complete stream by themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace codec {

namespace jbig {
class Stream;
}

class JBIGDecoder {
 public:
  // An image of unknown height starts with room for `lineReserve` lines.
  explicit JBIGDecoder(uint32_t lineReserve);
  ~JBIGDecoder();

  // Makes the decoder ready for another stream.
  void reset();

  // Copies the next piece of the stream. The first must be longer than the 20 bytes of the header.
  // False for an empty piece, a header that is not supported, an image above kMaxDecodedSize, and
  // when memory runs out.
  bool addInput(std::span<const uint8_t> piece);

  // Decodes as far as the input allows and returns the lines that this call added to the image;
  // they stay valid until the next call of any function. Lines have (width + 7) / 8 bytes, with the
  // first pixel in the top bit and 1 for black. A damaged or aborted stream just stops yielding.
  // Bytes after the end of the stream are ignored.
  std::span<const uint8_t> decode();

 private:
  const uint32_t lineReserve_;
  std::unique_ptr<jbig::Stream> stream_;  // none while the header is expected
};

}  // namespace codec
