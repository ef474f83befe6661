#include "scan/blocks/jbig_converter.h"

#include <algorithm>

#include "codec/jbig_decoder.h"
#include "primitives/byte_order.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

// The stream's header (BIH in T.82).
constexpr size_t kHeaderSize = 20;
constexpr size_t kWidthAt = 4;
constexpr size_t kHeightAt = 8;

constexpr uint32_t kLineReserve = 3600;
constexpr uint8_t kWhite = 0;

bool decodeInto(std::span<const uint8_t> input, std::span<uint8_t> image) {
  codec::JBIGDecoder decoder(kLineReserve);
  if (!decoder.addInput(input)) return false;
  const std::span<const uint8_t> lines = decoder.decode();
  const auto rest = std::copy_n(lines.begin(), std::min(lines.size(), image.size()), image.begin());
  std::fill(rest, image.end(), kWhite);
  return !lines.empty();
}

}  // namespace

DecodedImage QTRXJBIGImageConverter::decode(std::span<const uint8_t> input,
                                            std::span<uint8_t> output) {
  constexpr uint32_t kUnknown = DecodedImage::kUnknown;
  if (input.size() <= kHeaderSize) return {kUnknown, kUnknown, kUnknown};

  const auto width = primitives::loadBig<uint32_t>(&input[kWidthAt]);
  const auto height = primitives::loadBig<uint32_t>(&input[kHeightAt]);
  if (height == kUnknown || (!output.empty() && !decodeInto(input, output))) {
    return {kUnknown, width, height};
  }
  return {(uint64_t{width} + 7) / 8 * height, width, height};
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
