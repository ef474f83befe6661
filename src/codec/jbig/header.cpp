#include "codec/jbig/header.h"

#include "codec/size_limit.h"
#include "primitives/byte_reader.h"

namespace codec::jbig {
namespace {

constexpr uint8_t kTwoLineTemplate = 0x40;    // LRLTWO
constexpr uint8_t kVariableHeight = 0x20;     // VLENGTH
constexpr uint8_t kTypicalPrediction = 0x08;  // TPBON

bool hasUsableSize(const Header& header) {
  if (header.width == 0 || header.height == 0 || header.stripeLines == 0) return false;
  if (header.height == kUnknownHeight) {
    return header.variableHeight && header.bytesPerLine() <= kMaxDecodedSize;
  }
  return uint64_t{header.height} * header.bytesPerLine() <= kMaxDecodedSize;
}

}  // namespace

std::optional<Header> readHeader(std::span<const uint8_t> stream) {
  primitives::ByteReader reader(stream);
  const uint8_t lowestLayer = reader.u8();
  const uint8_t differentialLayers = reader.u8();
  const uint8_t planes = reader.u8();
  reader.skip(1);

  Header header;
  header.width = reader.u32();
  header.height = reader.u32();
  header.stripeLines = reader.u32();
  header.maxAdaptiveOffset = reader.u8();
  reader.skip(2);  // the largest vertical offset, and the order of layers and planes
  const uint8_t options = reader.u8();
  header.twoLineTemplate = options & kTwoLineTemplate;
  header.variableHeight = options & kVariableHeight;
  header.typicalPrediction = options & kTypicalPrediction;

  if (reader.failed() || lowestLayer != 0 || differentialLayers != 0 || planes != 1) {
    return std::nullopt;
  }
  return hasUsableSize(header) ? std::optional(header) : std::nullopt;
}

}  // namespace codec::jbig
