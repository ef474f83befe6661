/*
 * Passes the pieces of a stream on to a jbig::Stream, which is created from the header in the
 * first piece and kept until reset().
 */
#include "codec/jbig_decoder.h"

#include <new>

#include "codec/jbig/header.h"
#include "codec/jbig/stream.h"

namespace codec {

JBIGDecoder::JBIGDecoder(uint32_t lineReserve) : lineReserve_(lineReserve) {}

// Defined here because unique_ptr needs the complete Stream to delete it.
JBIGDecoder::~JBIGDecoder() = default;

void JBIGDecoder::reset() { stream_.reset(); }

bool JBIGDecoder::addInput(std::span<const uint8_t> piece) {
  if (piece.empty()) return false;
  try {
    if (!stream_) {
      const auto header = jbig::readHeader(piece);
      // readHeader has turned down anything shorter than the header, so the subspan below stays in
      // range.
      if (!header || piece.size() == jbig::kHeaderSize) return false;
      stream_ = std::make_unique<jbig::Stream>(*header, lineReserve_);
      piece = piece.subspan(jbig::kHeaderSize);
    }
    stream_->append(piece);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::span<const uint8_t> JBIGDecoder::decode() {
  return stream_ ? stream_->decode() : std::span<const uint8_t>();
}

}  // namespace codec
