/*
 * Decodes a JBIG stream in one go, taking the dimensions from its header. The size returned is
 * worked out from the header too, so a stream that ends early still reports the full image.
 */
#include "scan/blocks/jbig_converter.h"

#include <algorithm>

#include "codec/jbig/header.h"
#include "codec/jbig_decoder.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

constexpr uint32_t kLineReserve = 3600;
constexpr uint8_t kWhite = 0;

bool decodeInto(std::span<const uint8_t> input, std::span<uint8_t> image) {
  codec::JBIGDecoder decoder(kLineReserve);
  if (!decoder.addInput(input)) return false;
  const std::span<const uint8_t> lines = decoder.decode();
  // Copies no more than the output holds and whitens the rest: 300 decoded bytes in an output of
  // 500 leave 200 white.
  const auto rest = std::copy_n(lines.begin(), std::min(lines.size(), image.size()), image.begin());
  std::fill(rest, image.end(), kWhite);
  // A stream that yields no line at all counts as a failure, though the output has been whitened.
  return !lines.empty();
}

}  // namespace

DecodedImage QTRXJBIGImageConverter::decode(std::span<const uint8_t> input,
                                            std::span<uint8_t> output) {
  constexpr uint32_t kUnknown = DecodedImage::kUnknown;
  // The decoder needs data behind the header.
  const auto header =
      input.size() > codec::jbig::kHeaderSize ? codec::jbig::parseHeader(input) : std::nullopt;
  if (!header) return {kUnknown, kUnknown, kUnknown};

  const uint32_t width = header->width;
  const uint32_t height = header->height;
  if (height == codec::jbig::kUnknownHeight || (!output.empty() && !decodeInto(input, output))) {
    return {kUnknown, width, height};
  }
  return {uint64_t{header->bytesPerLine()} * height, width, height};
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
