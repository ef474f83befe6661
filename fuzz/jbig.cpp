// Any bytes as a JBIG block, decoded whole and in pieces. Both ways must give the same lines.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "codec/jbig/header.h"
#include "codec/jbig_decoder.h"

namespace {

using codec::jbig::kHeaderSize;

// Larger images reach no other code; they only take longer.
bool isSmall(const codec::jbig::Header& header) {
  return header.width <= 300 && std::min(header.height, header.stripeLines) <= 64;
}

std::vector<uint8_t> decode(std::span<const uint8_t> stream, size_t pieceSize) {
  codec::JBIGDecoder decoder(2);
  std::vector<uint8_t> image;
  for (size_t size = kHeaderSize + pieceSize; !stream.empty(); size = pieceSize) {
    const auto piece = stream.first(std::min(size, stream.size()));
    if (!decoder.addInput(piece)) break;
    const auto lines = decoder.decode();
    image.insert(image.end(), lines.begin(), lines.end());
    stream = stream.subspan(piece.size());
  }
  return image;
}

bool hasNewLength(std::span<const uint8_t> stream) {
  constexpr uint8_t kNewLength[] = {0xFF, 0x05};
  return std::search(stream.begin(), stream.end(), kNewLength, std::end(kNewLength)) !=
         stream.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span stream(data, size);
  const auto header = codec::jbig::readHeader(stream);
  if (header && !isSmall(*header)) return 0;

  const auto whole = decode(stream, size);
  auto inPieces = decode(stream, 1 + size % 16);
  // Lines that were handed out before a NEWLEN came cannot be taken back.
  if (hasNewLength(stream) && inPieces.size() > whole.size()) inPieces.resize(whole.size());
  if (inPieces != whole) std::abort();
  return 0;
}
