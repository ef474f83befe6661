/*
 * Builds a baseline JPEG stream from random numbers and, beside it, the pixels that a decoder must
 * give. Writer first emits the tables and headers, then walks the image unit by unit. Each block
 * is drawn, entropy-coded into the stream and passed, dequantised, to modelInverseDct, whose
 * samples become the expected pixels. The bit buffer, the DC predictors and the random generator
 * are shared by these steps, so their order decides the bytes that come out.
 */
#include "codec/jpeg_writer.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <random>
#include <utility>

#include "codec/jpeg_model.h"
#include "primitives/byte_order.h"

namespace test {
namespace {

// T.81, figure A.6.
constexpr size_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Only the low `length` bits of `bits` count, and they are sent from the highest down.
struct Code {
  unsigned bits;
  unsigned length;
};

class Writer {
 public:
  explicit Writer(const JpegDesign& design) : design_(design) {
    result_.pixels.resize(design.width * design.height * components_);
  }

  WrittenJpeg write() {
    result_.stream = fromHex("ffd8");
    writeTables();
    writeHeaders();
    size_t units = 0;
    for (size_t top = 0; top < design_.height; top += 8 * factor_) {
      for (size_t left = 0; left < design_.width; left += 8 * factor_, ++units) {
        // Falls between units: an interval of 4 restarts before units 4 and 8, but not before unit
        // 0 or after the last.
        if (design_.restartInterval && units && units % design_.restartInterval == 0) restart();
        writeUnit(left, top);
      }
    }
    padToByte();
    writeMarker(0xD9);
    return result_;
  }

 private:
  void writeMarker(uint8_t code) { result_.stream.insert(result_.stream.end(), {0xFF, code}); }

  void writeSegment(uint8_t code, const Bytes& body) {
    writeMarker(code);
    // The length counts its own two bytes but not the marker.
    const size_t length = body.size() + 2;
    result_.stream.insert(result_.stream.end(), {uint8_t(length >> 8), uint8_t(length)});
    result_.stream.insert(result_.stream.end(), body.begin(), body.end());
  }

  void writeTables() {
    Bytes body;
    for (const uint8_t id : {0, 1}) {
      body.push_back(id);
      // Stores the value and writes it at once. The 64 values, from 1 to 4, stand in zigzag order,
      // in `quantization_` as in the stream.
      for (int& value : quantization_[id]) body.push_back(uint8_t(value = 1 + random_() % 4));
      writeHuffmanTable(id, fromHex("00 01 01 01 01 01 01 01 01 01 01 01 01 01 01 02"), dc_[id]);
      writeHuffmanTable(0x10 | id, fromHex("00 01 01 02 04 08 08 10 10 20 20 20 20 20 10 18"),
                        ac_[id]);
    }
    writeSegment(0xDB, body);
  }

  // Deals the symbols from 0 on to the codes at random.
  void writeHuffmanTable(uint8_t kindAndId, const Bytes& counts, std::array<Code, 256>& codes) {
    Bytes symbols(std::accumulate(counts.begin(), counts.end(), size_t{0}));
    std::iota(symbols.begin(), symbols.end(), 0);
    std::shuffle(symbols.begin(), symbols.end(), random_);
    auto symbol = symbols.begin();
    // Canonical codes: count up within a length and double on the way to the next. The DC counts
    // 0, 1, 1, 1 give 00, 010 and 0110.
    for (unsigned length = 1, bits = 0; length <= 16; ++length, bits *= 2) {
      for (int i = 0; i < counts[length - 1]; ++i) codes[*symbol++] = {bits++, length};
    }
    Bytes body = counts;
    body.insert(body.begin(), kindAndId);
    body.insert(body.end(), symbols.begin(), symbols.end());
    writeSegment(0xC4, body);
  }

  void writeHeaders() {
    Bytes frame = fromHex(components_ == 1 ? "08 0000 0000 01 011100"
                          : factor_ == 1   ? "08 0000 0000 03 011100 021101 031101"
                                           : "08 0000 0000 03 012200 021101 031101");
    primitives::storeBig<uint16_t>(&frame[1], uint16_t(design_.height));
    primitives::storeBig<uint16_t>(&frame[3], uint16_t(design_.width));
    writeSegment(0xC0, frame);
    // Written for an interval of 0 too, which means no restarts. It gets one byte here, so it must
    // stay below 256.
    writeSegment(0xDD, {0, uint8_t(design_.restartInterval)});
    writeSegment(0xDA, fromHex(components_ == 1 ? "01 0101 003f00" : "03 0101 0210 0310 003f00"));
  }

  void writeBits(Code code) {
    while (code.length-- > 0) {
      pending_ = {pending_.bits << 1 | (code.bits >> code.length & 1), pending_.length + 1};
      if (pending_.length < 8) continue;
      result_.stream.push_back(uint8_t(pending_.bits));
      // A zero must follow 0xFF in the coded data, or a decoder would take it for a marker.
      if (pending_.bits == 0xFF) result_.stream.push_back(0);
      pending_ = {};
    }
  }

  // Fills up with ones: three pending bits get five more, and none are added at a byte boundary.
  void padToByte() { writeBits({0xFF, (8 - pending_.length) % 8}); }

  // Padding and the reset of the predictors take place even where the design leaves the marker
  // out.
  void restart() {
    padToByte();
    if (design_.restartMarkers) writeMarker(uint8_t(0xD0 + random_() % 8));
    predictors_ = {};
  }

  // Codes the run and the bit size as one symbol, then the low bits of the value. For -3 the size
  // is 2 and the bits are those of -4, 00. `zeros` must be at most 15.
  void writeValue(const std::array<Code, 256>& codes, size_t zeros, int value) {
    const auto size = unsigned(std::bit_width(unsigned(std::abs(value))));
    writeBits(codes[16 * zeros + size]);
    writeBits({unsigned(value < 0 ? value - 1 : value), size});
  }

  int randomValue(unsigned maxBits) {
    // Picks a power of two first, so that small values are as common as large ones. With 8 bits
    // the limit runs from 1 to 128.
    const int limit = 1 << random_() % maxBits;
    return int(random_() % (2 * limit + 1)) - limit;
  }

  // Luminance has DC table 0 and AC table 1, chroma the other two.
  std::array<uint8_t, 64> writeBlock(size_t component) {
    const size_t id = component == 0 ? 0 : 1;
    const int dc = randomValue(10);
    writeValue(dc_[id], 0, dc - std::exchange(predictors_[component], dc));
    std::array<int, 64> coefficients = {dc * quantization_[id][0]};

    // From 1 to 256, fixed for the block, so that some blocks are dense and others have long runs
    // of zeros.
    const unsigned rarity = 1 << random_() % 9;
    size_t zeros = 0;
    for (size_t k = 1; k < 64; ++k) {
      const int value = random_() % rarity == 0 ? randomValue(8) : 0;
      if (value == 0) {
        ++zeros;
        continue;
      }
      // A symbol holds at most 15 zeros before its value. A run of 35 becomes two symbols of 16
      // zeros and a run of 3.
      for (; zeros >= 16; zeros -= 16) writeValue(ac_[1 - id], 15, 0);
      writeValue(ac_[1 - id], zeros, value);
      coefficients[kZigzag[k]] = value * quantization_[id][k];
      zeros = 0;
    }
    // The end-of-block symbol stands for trailing zeros, and is left out when position 63 itself
    // has a value.
    if (zeros != 0) writeValue(ac_[1 - id], 0, 0);
    return modelInverseDct(coefficients);
  }

  // Blocks at the edge are coded whole, and just their pixels inside the image are kept.
  void writeUnit(size_t left, size_t top) {
    std::vector<std::array<uint8_t, 64>> luma, chroma;
    for (size_t i = 0; i < factor_ * factor_; ++i) luma.push_back(writeBlock(0));
    for (size_t i = 1; i < components_; ++i) chroma.push_back(writeBlock(i));

    for (size_t y = 0; y < 8 * factor_ && top + y < design_.height; ++y) {
      for (size_t x = 0; x < 8 * factor_ && left + x < design_.width; ++x) {
        // With factor 2, x = 10 and y = 3 fall in luma block 1 at sample 26, and in chroma at
        // sample 13.
        uint8_t* pixel = &result_.pixels[((top + y) * design_.width + left + x) * components_];
        *pixel = luma[y / 8 * 2 + x / 8][y % 8 * 8 + x % 8];
        if (chroma.empty()) continue;
        const size_t at = y / factor_ * 8 + x / factor_;
        std::copy_n(modelRgb(*pixel, chroma[0][at], chroma[1][at]).begin(), 3, pixel);
      }
    }
  }

  // Must stay ahead of the members below that are initialised from it.
  const JpegDesign design_;
  const size_t components_ = design_.sampling == Sampling::Gray ? 1 : 3;
  const size_t factor_ = design_.sampling == Sampling::Ycc420 ? 2 : 1;
  std::minstd_rand random_{uint32_t(design_.width)};
  std::array<int, 64> quantization_[2];
  std::array<Code, 256> dc_[2], ac_[2];
  std::array<int, 3> predictors_{};
  Code pending_{};
  WrittenJpeg result_;
};

}  // namespace

WrittenJpeg writeRandomJpeg(const JpegDesign& design) { return Writer(design).write(); }

}  // namespace test
