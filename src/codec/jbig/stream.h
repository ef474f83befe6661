// The stripes and markers that follow the header, and the image that they yield. Each step happens
// whole or not at all, which is why it does not matter where the input is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/jbig/header.h"
#include "codec/jbig/line_decoder.h"
#include "codec/jbig/marker.h"
#include "primitives/byte_reader.h"

namespace codec::jbig {

class Stream {
 public:
  // Both throw std::bad_alloc.
  Stream(const Header& header, uint32_t lineReserve);
  void append(std::span<const uint8_t> piece);

  // Returns the lines that it added to the image.
  std::span<const uint8_t> decode();

 private:
  //  BeforeStripe --coded data--> InStripe --last line--> AfterStripe --stripe end--> BeforeStripe
  //
  // Floating markers are read before and after a stripe. What cannot be decoded leads to Stopped.
  enum class Phase { BeforeStripe, InStripe, AfterStripe, Stopped };

  // These return false when decoding cannot go on, for now or for good.
  bool step();
  bool readBetweenStripes();
  bool readMarker(Marker marker, primitives::ByteReader& fields);
  bool skipComment();
  bool decodeLine();
  bool makeRoomForLine();
  bool stop();

  void appendLine();
  bool setNewLength(uint32_t height);
  void moveAdaptivePixel(uint32_t line, int8_t offset);
  void endStripe(Marker marker);
  void findCodedBytes();
  bool readAheadOfStripe();
  std::span<const uint8_t> unread() const { return std::span(input_).subspan(position_); }

  const Header header_;
  const uint32_t lineReserve_;
  uint32_t height_;
  bool awaitsNewLength_ = header_.variableHeight;
  Phase phase_ = Phase::BeforeStripe;

  std::vector<uint8_t> input_;
  size_t position_ = 0;
  size_t codedBytes_ = 0;  // so many bytes from position_ on are known to hold no marker
  uint32_t commentBytesLeft_ = 0;

  LineDecoder lineDecoder_;
  std::vector<uint8_t> image_;
  uint32_t line_ = 0;
  uint32_t lineInStripe_ = 0;

  uint8_t adaptiveOffset_ = 0;
  uint8_t pendingOffset_ = 0;
  uint32_t pendingOffsetLine_ = 0;  // within the stripe
};

}  // namespace codec::jbig
