/*
 * Reads a scan header into a Scan, then decodes the coded units into pixels. DecodeScan picks the
 * ScanDecoder for the frame's mode, which fills the luma and chroma planes of one tile, converts
 * their lines into the image, and goes on to the right and then down. The bit reader, the DC
 * predictors and the restart count carry over from tile to tile, so tiles must be decoded in
 * stream order. One coefficient block serves every block in turn and has to be zero whenever the
 * next one starts.
 */
#include "codec/jpeg/scan.h"

#include <algorithm>
#include <cstring>

#include "codec/jpeg/arithmetic.h"
#include "codec/jpeg/coded_data.h"
#include "codec/jpeg/kernels.h"
#include "primitives/byte_reader.h"

namespace codec::jpeg {
namespace {

constexpr uint8_t kPrecision = 8;
constexpr size_t kSpectralFieldsSize = 3;

// Units are decoded a tile at a time: one unit high, and narrow enough to stay in the first-level
// cache until it is converted. Whole units fit in it even where the image ends inside one.
constexpr size_t kTileWidth = 512;

// Writes the samples of a block that has only its DC coefficient, as blank paper mostly does.
void fillBlock(int16_t dc, uint8_t* samples) {
  // With the DC coefficient alone, both passes of the transform reduce to this one product, so the
  // samples equal those of InverseDCT. The multiplication copies the sample into all eight bytes:
  // 0x80 becomes 0x8080808080808080.
  const uint64_t row = clampSample(levelOf(uint32_t(dc * kDctOne))) * uint64_t{0x0101010101010101};
  for (size_t y = 0; y < kBlockSide; ++y) std::memcpy(samples + y * kTileWidth, &row, sizeof row);
}

template <Mode kMode>
class ScanDecoder {
 public:
  ScanDecoder(const Scan& scan, std::span<const uint8_t> stream)
      : scan_(scan), data_(stream), bits_(data_.start()) {}

  std::optional<std::span<const uint8_t>> decode(uint8_t* image) {
    const size_t width = scan_.frame.width;
    const size_t height = scan_.frame.height;
    for (size_t top = 0; top < height; top += kUnitSide) {
      for (size_t left = 0; left < width; left += kTileWidth) {
        const size_t tileWidth = std::min(kTileWidth, width - left);
        // Decodes whole units even where the tile ends inside one. An image 1000 pixels wide has
        // tiles of 512 and 488; in Ycc420 the second decodes 31 units, 496 samples a line, and
        // writeLine takes 488 of them.
        decodeTile(tileWidth);
        for (size_t y = 0; y < std::min(kUnitSide, height - top); ++y) {
          writeLine(y, tileWidth, image + ((top + y) * width + left) * kComponents);
        }
      }
    }
    return data_.finish(bits_);
  }

 private:
  static constexpr size_t kComponents = kMode == Mode::Gray ? 1 : kMaxComponents;
  static constexpr size_t kSubsampling = kMode == Mode::Ycc420 ? 2 : 1;
  // A Ycc420 unit is 16 pixels a side and holds four luma blocks and one block of each chroma
  // component. In the other modes it is 8 a side with one block per component.
  static constexpr size_t kUnitSide = kBlockSide * kSubsampling;

  void decodeTile(size_t width) {
    BitReader bits = bits_;  // a local, so that stores of samples cannot touch it
    for (size_t x = 0; x < width; x += kUnitSide) {
      // The restart is taken before the unit that follows a full interval, so none is looked for
      // after the last unit of the image. With an interval of 4, the fifth unit finds the count at
      // 4, and the count becomes 1 because that unit belongs to the new interval.
      if (scan_.restartInterval != 0 && unitsSinceRestart_++ == scan_.restartInterval) {
        bits = data_.restart(bits);
        predictors_ = {};
        unitsSinceRestart_ = 1;
      }
      for (size_t top = 0; top < kUnitSide; top += kBlockSide) {
        for (size_t left = 0; left < kUnitSide; left += kBlockSide) {
          DecodeBlock(bits, 0, &luma_[top][x + left]);
        }
      }
      for (size_t component = 1; component < kComponents; ++component) {
        DecodeBlock(bits, component, &chroma_[component - 1][0][x / kSubsampling]);
      }
    }
    bits_ = bits;
  }

  [[gnu::always_inline]] void DecodeBlock(BitReader& bits, size_t component, uint8_t* samples) {
    const ComponentTables tables = scan_.components[component];
    data_.prepareBlock(bits);
    const auto difference = tables.dc->DecodeHuffman(bits);
    // The stream codes each DC value as a difference from the previous block of the same
    // component. The sum wraps to 16 bits.
    const int16_t dc = predictors_[component] = int16_t(predictors_[component] + difference.value);

    size_t k = difference.step;
    // Coefficient 63 ends the block without an end-of-block code. A step beyond it leaves the loop
    // before kZigzag is indexed, so bad data cannot store outside the block.
    while (k < kBlockSize - 1) {
      const auto [step, value] = tables.ac->DecodeHuffman(bits);
      k += step;
      if (k >= kBlockSize) break;
      coefficients_[kZigzag[k]] = int16_t(value);
    }

    // k is the sum of all steps, so it equals kEndOfBlock when that step directly follows a DC
    // step of 0. No coefficient has been stored then, and the block is still zero for its next
    // use.
    if (k == HuffmanTable::kEndOfBlock) {
      fillBlock(int16_t(dc * (*tables.quantization)[0]), samples);
    } else {
      // InverseDCT clears the coefficients after reading them, which restores the zeros that the
      // next block relies on.
      coefficients_[0] = dc;
      kernels_.InverseDCT(coefficients_, *tables.quantization, samples, kTileWidth);
    }
  }

  void writeLine(size_t y, size_t width, uint8_t* pixels) const {
    const YccLine line = {luma_[y], chroma_[0][y / kSubsampling], chroma_[1][y / kSubsampling]};
    if (kMode == Mode::Gray) std::memcpy(pixels, line.y, width);
    if (kMode == Mode::Ycc444) kernels_.convertFullChroma(line, width, pixels);
    if (kMode == Mode::Ycc420) kernels_.convertHalfChroma(line, width, pixels);
  }

  const Scan scan_;
  const KernelSet kernels_ = chosenKernelSet();
  // Must stay declared before bits_, which is initialised from data_.start().
  CodedData data_;
  BitReader bits_;
  size_t unitsSinceRestart_ = 0;
  std::array<int16_t, kComponents> predictors_{};
  alignas(32) Block coefficients_{};  // zero between blocks
  alignas(32) uint8_t luma_[kUnitSide][kTileWidth];
  alignas(32) uint8_t chroma_[2][kBlockSide][kTileWidth];
};

}  // namespace

std::optional<Scan> ReadSOS(std::span<const uint8_t> body, const Frame& frame, const Tables& tables,
                            uint16_t restartInterval) {
  primitives::ByteReader reader(body);
  if (frame.precision != kPrecision || reader.u8() != frame.components()) return std::nullopt;

  Scan scan = {.frame = frame, .restartInterval = restartInterval};
  for (size_t i = 0; i < frame.components(); ++i) {
    reader.skip(1);  // the components come in the frame's order, whatever they are called here
    const uint8_t ids = reader.u8();
    // The high four bits choose the DC table and the low four the AC table, so 0x10 means DC table
    // 1 and AC table 0. An id without a defined table gives null and is refused below.
    const ComponentTables component = {tables.quantization(frame.quantizationIds[i]),
                                       tables.dc(ids / 16), tables.ac(ids % 16)};
    if (!component.quantization || !component.dc || !component.ac) return std::nullopt;
    scan.components[i] = component;
  }
  // The last three bytes must be present, but their values are not looked at. With three
  // components the body is 1 + 6 + 3 = 10 bytes.
  if (reader.remaining() != kSpectralFieldsSize) return std::nullopt;
  return scan;
}

std::optional<std::span<const uint8_t>> DecodeScan(const Scan& scan,
                                                   std::span<const uint8_t> stream,
                                                   uint8_t* image) {
  switch (scan.frame.mode) {
    case Mode::Gray:
      return ScanDecoder<Mode::Gray>(scan, stream).decode(image);
    case Mode::Ycc420:
      return ScanDecoder<Mode::Ycc420>(scan, stream).decode(image);
    case Mode::Ycc444:
      return ScanDecoder<Mode::Ycc444>(scan, stream).decode(image);
    case Mode::None:
      break;
  }
  return std::nullopt;
}

}  // namespace codec::jpeg
