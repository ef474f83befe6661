#include "codec/jbig_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "codec/jbig/arithmetic_decoder.h"
#include "primitives/byte_order.h"
#include "simulator/jbig/encoder.h"
#include "simulator/jbig/test_image.h"
#include "support/bytes.h"

namespace codec {
namespace {

using simulator::JbigOptions;
using simulator::kUnknownHeight;
using test::Bytes;
using test::fromHex;

constexpr size_t kHeaderSize = 20;
constexpr size_t kHeightField = 8;
constexpr size_t kMaxOffsetField = 16;
constexpr uint32_t kLines = 40;

// Feeds the header with one byte, then pieces of the given size.
Bytes decoded(std::span<const uint8_t> stream, size_t pieceSize = 0) {
  JBIGDecoder decoder(3);
  Bytes image;
  size_t size = pieceSize == 0 ? stream.size() : kHeaderSize + 1;
  while (!stream.empty()) {
    EXPECT_TRUE(decoder.addInput(stream.first(size)));
    const auto lines = decoder.decode();
    image.insert(image.end(), lines.begin(), lines.end());
    stream = stream.subspan(size);
    size = std::min(pieceSize, stream.size());
  }
  return image;
}

Bytes operator+(Bytes first, const Bytes& second) {
  std::copy(second.begin(), second.end(), std::back_inserter(first));
  return first;
}

// Noise, lone dots, blank lines and repeated lines.
Bytes picture(uint32_t width) {
  const size_t lineSize = (width + 7) / 8;
  Bytes bits = test::noise(lineSize * kLines, width);
  for (size_t i = 0; i < bits.size(); ++i) {
    const size_t y = i / lineSize;
    if (y < 2 || y > 36) bits[i] = 0;
    if (y >= 16) bits[i] = bits[i] < 0xE0 ? 0 : uint8_t(1 << bits[i] % 8);
    if (y % 5 == 3) bits[i] = bits[i - lineSize];
    if ((i + 1) % lineSize == 0) bits[i] &= uint8_t(0xFF << (8 * lineSize - width));
  }
  return bits;
}

// A picture of 64 pixels across in stripes of 16 lines, to be tampered with.
class JbigStripes : public testing::Test {
 protected:
  static Bytes encoded(JbigOptions options = {}) {
    options.stripeLines = 16;
    return simulator::encodeJbig(picture(64), 64, kLines, options);
  }
  static Bytes firstLines(size_t count) {
    Bytes bits = picture(64);
    bits.resize(8 * count);
    return bits;
  }
  static Bytes inserted(Bytes stream, size_t position, const Bytes& bytes) {
    stream.insert(stream.begin() + ptrdiff_t(position), bytes.begin(), bytes.end());
    return stream;
  }
  static size_t find(const Bytes& stream, const char* digits) {
    const Bytes wanted = fromHex(digits);
    return size_t(std::search(stream.begin(), stream.end(), wanted.begin(), wanted.end()) -
                  stream.begin());
  }

  const Bytes stream_ = encoded();
  const size_t firstStripeEnd_ = find(stream_, "ff02");
};

TEST(JbigDecoder, DecodesTheDecisionsOfT82) {
  const Bytes pixels =
      fromHex("05e0 0000 8b00 01c4 1700 0034 7fff 1a3f 951b 05d8 1d17 e770 0000 0000 0656 0e6a");
  const Bytes contexts = fromHex("0fe0 0000 0f00 00f0 ff00") + Bytes(22);
  const Bytes coded =
      fromHex("6989 995c 32ea faa0 d5ff 0052 7fff 00ff 00ff 00c0 0000 003f ff00 2d20 8291");

  jbig::ArithmeticDecoder coder;
  jbig::Estimate estimates[2];
  coder.setInput(coded);
  coder.start();
  Bytes decisions(pixels.size());
  for (size_t i = 0; i < 8 * pixels.size(); ++i) {
    const size_t bit = 7 - i % 8;
    decisions[i / 8] |= uint8_t(coder.decode(estimates[contexts[i / 8] >> bit & 1]) << bit);
  }
  EXPECT_EQ(decisions, pixels);
}

TEST(JbigDecoder, DecodesTheArtificialImageOfT82) {
  const Bytes image = simulator::jbigTestImage();
  for (const bool twoLines : {false, true}) {
    const Bytes stream =
        simulator::encodeJbig(image, simulator::kJbigTestImageWidth,
                              simulator::kJbigTestImageHeight, {.twoLineTemplate = twoLines});
    ASSERT_EQ(stream.size(), twoLines ? 317132u : 317384u);
    EXPECT_TRUE(decoded(stream) == image);
  }
}

TEST(JbigDecoder, RoundTripsWithEveryFeatureWhereverTheInputIsCut) {
  using NewLength = JbigOptions::NewLength;
  const std::pair<const char*, JbigOptions> cases[] = {
      {"one stripe", {}},
      {"stripes of one line", {.stripeLines = 1}},
      {"typical prediction", {.stripeLines = 7, .typicalPrediction = true}},
      {"ATMOVE", {.stripeLines = 8, .adaptiveMoves = {{3, 5}, {17, 32}, {24, 33}, {35, 0}}}},
      {"far ATMOVE", {.adaptiveMoves = {{0, 127}}}},
      {"SDRST",
       {.stripeLines = 9,
        .typicalPrediction = true,
        .resetAfterStripes = true,
        .adaptiveMoves = {{4, 8}}}},
      {"COMMENT", {.stripeLines = 16, .comment = "\xFF\x02 scanned"}},
      {"late NEWLEN", {.stripeLines = 16, .newLength = NewLength{}}},
      {"early NEWLEN", {.stripeLines = 16, .newLength = NewLength{kUnknownHeight, 1}}},
      {"NEWLEN of a known height", {.stripeLines = 16, .newLength = NewLength{100}}},
  };
  for (auto [name, options] : cases) {
    for (const uint32_t width : {1, 8, 13, 64, 205}) {
      for (const bool twoLines : {false, true}) {
        options.twoLineTemplate = twoLines;
        const Bytes bits = picture(width);
        const Bytes stream = simulator::encodeJbig(bits, width, kLines, options);
        SCOPED_TRACE(testing::Message() << name << ", " << width << ", two lines " << twoLines);
        EXPECT_EQ(decoded(stream), bits);
        EXPECT_EQ(decoded(stream, 1), bits);
        EXPECT_EQ(decoded(stream + fromHex("ff05 00000001 ff"), 11), bits);
      }
    }
  }
}

TEST(JbigDecoder, RefusesWhatItCannotDecode) {
  const std::pair<const char*, bool> cases[] = {
      {"00000100 000006c2 00000010 00000008 00000000 00", true},
      {"00000100 000006c2 00000010 00000008 00000000", false},
      {"01000100 000006c2 00000010 00000008 00000000 00", false},
      {"00010100 000006c2 00000010 00000008 00000000 00", false},
      {"00000200 000006c2 00000010 00000008 00000000 00", false},
      {"00000100 00000000 00000010 00000008 00000000 00", false},
      {"00000100 000006c2 00000000 00000008 00000000 00", false},
      {"00000100 000006c2 00000010 00000000 00000000 00", false},
      {"00000100 000006c2 ffffffff 00000008 00000020 00", true},
      {"00000100 000006c2 ffffffff 00000008 00000000 00", false},
      {"00000100 00020000 00004000 00000008 00000000 00", false},  // a byte too large
      {"00000100 00080000 00010001 00000008 00000000 00", false},  // 64 KiB in 32 bits
      {"00000100 ffffffff ffffffff 00000008 00000020 00", false},
      {"", false},
  };
  for (const auto& [digits, accepted] : cases) {
    JBIGDecoder decoder(3600);
    EXPECT_EQ(decoder.addInput(fromHex(digits)), accepted) << digits;
    EXPECT_TRUE(decoder.decode().empty());
  }
}

TEST_F(JbigStripes, CutOffStreamYieldsTheLinesBeforeTheCut) {
  size_t lines = 0;
  for (size_t size = kHeaderSize + 1; size < stream_.size(); ++size) {
    const Bytes image = decoded(std::span(stream_).first(size));
    ASSERT_GE(image.size() / 8, lines);
    lines = image.size() / 8;
    ASSERT_EQ(image, firstLines(lines));
  }
  EXPECT_GT(lines, 32u);
}

TEST_F(JbigStripes, MarkersBetweenStripesShortenOrStopTheImage) {
  const std::pair<const char*, size_t> cases[] = {
      {"ff04", 16},          {"ff05 00000029", 16}, {"ff05 00000028", 40},
      {"ff05 00000014", 20}, {"ff05 0000000a", 10}, {"ff07 ffffffff", 16},
  };
  for (const auto& [marker, lines] : cases) {
    const Bytes stream = inserted(stream_, firstStripeEnd_ + 2, fromHex(marker));
    EXPECT_EQ(decoded(stream), firstLines(lines)) << marker;
  }
}

TEST_F(JbigStripes, LeftOverBytesAreSkippedButAnUnknownMarkerStops) {
  const Bytes leftOver = inserted(stream_, firstStripeEnd_, Bytes(8) + fromHex("12 ff00 34"));
  const Bytes unknown = inserted(stream_, firstStripeEnd_, fromHex("ff09"));
  for (const size_t pieceSize : {0, 1}) {
    EXPECT_EQ(decoded(leftOver, pieceSize), firstLines(kLines));
    EXPECT_EQ(decoded(unknown, pieceSize), firstLines(16));
  }
}

TEST_F(JbigStripes, AdaptiveMovesOutOfRangeLeaveTheDefaultTemplate) {
  const std::pair<bool, const char*> cases[] = {
      {false, "ff06 00000000 0200"},
      {true, "ff06 00000000 0400"},
      {false, "ff06 00000000 0900"},
      {false, "ff06 00000000 f800"},
      {false, "ff06 00000002 0800 ff06 00000004 0000"},
  };
  for (const auto& [twoLines, moves] : cases) {
    Bytes stream = inserted(encoded({.twoLineTemplate = twoLines}), kHeaderSize, fromHex(moves));
    stream[kMaxOffsetField] = 8;
    EXPECT_EQ(decoded(stream), firstLines(kLines)) << moves;
  }
}

TEST_F(JbigStripes, VariableHeightNeedsNoNewLengthWhenTheHeaderWasRight) {
  Bytes stream = encoded({.newLength = JbigOptions::NewLength{}});
  stream.resize(find(stream, "ff05"));
  primitives::storeBig<uint32_t>(&stream[kHeightField], kLines);
  EXPECT_EQ(decoded(stream), firstLines(kLines));
}

TEST_F(JbigStripes, ResetStartsAfreshInTheMiddleOfAStream) {
  JBIGDecoder decoder(3600);
  ASSERT_TRUE(decoder.addInput(std::span(stream_).first(firstStripeEnd_ + 1)));
  decoder.decode();
  decoder.reset();
  ASSERT_TRUE(decoder.addInput(stream_));
  const auto image = decoder.decode();
  EXPECT_EQ(Bytes(image.begin(), image.end()), firstLines(kLines));
}

TEST(JbigDecoder, LongRunOfEmptyStripesDecodesInPieces) {
  Bytes stream = fromHex("00000100 00000008 ffffffff 00000001 00000020");
  for (int i = 0; i < 1000; ++i) stream.insert(stream.end(), {0xFF, 0x02});
  stream = stream + fromHex("ff05 000003e8");
  EXPECT_EQ(decoded(stream).size(), 1000u);
  EXPECT_EQ(decoded(stream, 333), decoded(stream));
}

}  // namespace
}  // namespace codec
