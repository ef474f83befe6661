/*
 * Reads the fields of a frame header in their fixed order and derives the mode from the component
 * count and sampling factors. Every refusal ends in mode None.
 */
#include "codec/jpeg/frame.h"

#include "primitives/byte_reader.h"

namespace codec::jpeg {
namespace {

// Horizontal and vertical sampling factors of each component, 0 where there is no component.
using Sampling = std::array<uint8_t, kMaxComponents>;

Mode modeOf(size_t components, const Sampling& sampling) {
  if (components == 1) return sampling[0] == 0x11 ? Mode::Gray : Mode::None;
  if (sampling == Sampling{0x11, 0x11, 0x11}) return Mode::Ycc444;
  // The high four bits are the horizontal factor and the low four the vertical one: 0x22 means two
  // luminance samples per chroma sample in each direction.
  if (sampling == Sampling{0x22, 0x11, 0x11}) return Mode::Ycc420;
  return Mode::None;
}

}  // namespace

Frame readFrame(std::span<const uint8_t> body) {
  primitives::ByteReader reader(body);
  Frame frame;
  frame.precision = reader.u8();
  frame.height = reader.u16();
  frame.width = reader.u16();
  const size_t components = reader.u8();
  // Must come before the loop, whose arrays have only three places.
  if (components > kMaxComponents) return {};

  Sampling sampling{};
  for (size_t i = 0; i < components; ++i) {
    frame.componentIds[i] = reader.u8();
    sampling[i] = reader.u8();
    frame.quantizationIds[i] = reader.u8();
  }
  if (reader.failed() || reader.remaining() != 0) return {};
  frame.mode = modeOf(components, sampling);
  return frame;
}

}  // namespace codec::jpeg
