/*
 * Turns the first 20 bytes of a stream into a Header and decides whether the image can be decoded.
 * parseHeader only reads, while readHeader adds the checks on layers, planes and size that Stream
 * builds on. JBIGDecoder therefore creates a Stream only from what readHeader returns.
 */
#include "codec/jbig/header.h"

#include "codec/size_limit.h"
#include "primitives/byte_reader.h"

namespace codec::jbig {
namespace {

constexpr uint8_t kTwoLineTemplate = 0x40;    // LRLTWO
constexpr uint8_t kVariableHeight = 0x20;     // VLENGTH
constexpr uint8_t kTypicalPrediction = 0x08;  // TPBON

bool isSupported(const Header& header) {
  return header.lowestLayer == 0 && header.differentialLayers == 0 && header.planes == 1;
}

bool hasUsableSize(const Header& header) {
  // Stream divides by the bytes per line, and compares stripeLines with a count that starts at 1.
  if (header.width == 0 || header.height == 0 || header.stripeLines == 0) return false;
  if (header.height == kUnknownHeight) {
    // With the height open only one line can be checked; Stream::makeRoomForLine limits the image
    // as it grows.
    return header.variableHeight && header.bytesPerLine() <= kMaxDecodedSize;
  }
  // In 32 bits, 65536 lines of 65536 bytes would come out as 0.
  return uint64_t{header.height} * header.bytesPerLine() <= kMaxDecodedSize;
}

}  // namespace

std::optional<Header> parseHeader(std::span<const uint8_t> stream) {
  primitives::ByteReader reader(stream);
  Header header;
  header.lowestLayer = reader.u8();
  header.differentialLayers = reader.u8();
  header.planes = reader.u8();
  reader.skip(1);
  header.width = reader.u32();
  header.height = reader.u32();
  header.stripeLines = reader.u32();
  header.maxAdaptiveOffset = reader.u8();
  reader.skip(2);  // the largest vertical offset, and the order of layers and planes
  const uint8_t options = reader.u8();
  header.twoLineTemplate = options & kTwoLineTemplate;
  header.variableHeight = options & kVariableHeight;
  header.typicalPrediction = options & kTypicalPrediction;
  return reader.failed() ? std::nullopt : std::optional(header);
}

std::optional<Header> readHeader(std::span<const uint8_t> stream) {
  const std::optional<Header> header = parseHeader(stream);
  return header && isSupported(*header) && hasUsableSize(*header) ? header : std::nullopt;
}

}  // namespace codec::jbig
