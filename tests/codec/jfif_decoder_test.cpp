#include "codec/jfif_decoder.h"

#include <gtest/gtest.h>

#include "codec/jpeg_writer.h"

namespace ImgLib {
namespace {

using test::Bytes;
using test::fromHex;
using test::Sampling;

// None when the decoder refuses the stream. The output starts as what no test expects, so that a
// pixel which is not written shows.
Bytes decoded(const Bytes& stream) {
  constexpr uint8_t kUnwritten = 0xa5;
  CJFIFDecoder decoder;
  Bytes pixels(size_t(decoder.Decode(stream)), kUnwritten);
  return !pixels.empty() && decoder.Decode(stream, pixels) == pixels.size() ? pixels : Bytes();
}

std::string repeated(const std::string& digits, size_t count) {
  return count == 0 ? "" : digits + repeated(digits, count - 1);
}

// One grey block whose only coefficient is a DC of 8. The DC codes are 0 for size 4 and 10 for the
// impossible size 17; the AC codes are 0 for the end of a block and 10 for 15 zeros and size 1.
struct TinyStream {
  std::string start = "ffd8 ffe0 0004 ffd9";
  std::string quantization = "ffdb 0043 00" + repeated("01", 64);
  std::string frame = "ffc0 000b 08 0008 0008 01 011100";
  std::string dc = "ffc4 0015 00 0101" + repeated("00", 14) + "04 11";
  std::string ac = "ffc4 0015 10 0101" + repeated("00", 14) + "00 f1";
  std::string scan = "ffda 0008 01 0100 003f00";
  std::string data = "43";
  std::string end = "ffd9";

  Bytes bytes() const {
    return fromHex(start + quantization + frame + dc + ac + scan + data + end);
  }
};

TEST(JfifDecoder, GivesExactPixelsInEveryLayout) {
  const test::JpegDesign designs[] = {
      {.width = 1, .height = 1},
      {.width = 20, .height = 10},
      {.width = 1043, .height = 35},
      {.width = 48, .height = 32, .restartInterval = 1},
      {.width = 531, .height = 17, .restartInterval = 5},
      {.width = 1043, .height = 35, .restartInterval = 7, .restartMarkers = false},
  };
  for (const Sampling sampling : {Sampling::Gray, Sampling::Ycc444, Sampling::Ycc420}) {
    for (test::JpegDesign design : designs) {
      design.sampling = sampling;
      const auto [stream, pixels] = test::writeRandomJpeg(design);
      EXPECT_TRUE(decoded(stream) == pixels)
          << int(sampling) << ": " << design.width << ", restarts " << design.restartInterval;
    }
  }
}

TEST(JfifDecoder, HeaderPassReportsTheSizeOfSupportedFramesOnly) {
  const std::pair<const char*, uint64_t> cases[] = {
      {"ffc0 000b 08 0032 0064 01 011100", 5000},
      {"ffc0 0011 08 0032 0064 03 012200 021101 031101", 15000},
      {"ffc0 0011 08 5556 ffff 03 011100 021101 031101", 0x10000FFFE},
      {"ffc0 000b 08 0001 0001 01 012200 ffc0 000b 08 0032 0064 01 011100", 5000},
      {"ffc0 0011 08 0032 0064 03 012100 021101 031101", 0},
      {"ffc0 000e 08 0032 0064 02 011100 021101", 0},
      {"ffc0 000c 08 0032 0064 01 011100 00", 0},
      {"ffc0 000b 08 0000 0064 01 011100", 0},
      {"ffc1 000b 08 0032 0064 01 011100", 0},
      {"ffc2 000b 08 0032 0064 01 011100", 0},
  };
  for (const auto& [frame, size] : cases) {
    EXPECT_EQ(CJFIFDecoder().Decode(TinyStream{.frame = frame}.bytes()), size) << frame;
  }

  CJFIFDecoder decoder;
  decoder.Decode(TinyStream{.frame = cases[0].first}.bytes());
  EXPECT_EQ(decoder.GetWidth(), 100u);
  EXPECT_EQ(decoder.GetHeight(), 50u);
  EXPECT_EQ(CJFIFDecoder().Decode(fromHex("ffd8 ffc0 000b 08 0032 0064 01 011100")), 0u)
      << "a frame that ends the data";
}

TEST(JfifDecoder, SkipsWhatSurroundsTheScan) {
  for (const char* end : {"ffd9", "ffd9 0000 ffd8 ff", "ffd3 fffe 0003 21 ffd9"}) {
    EXPECT_EQ(decoded(TinyStream{.end = end}.bytes()), Bytes(64, 129)) << end;
  }
}

TEST(JfifDecoder, PassesOverTablesOfSixteenBits) {
  const TinyStream stream = {.quantization = "ffdb 0083 10" + repeated("0007", 64) +
                                             "ffdb 0043 00" + repeated("01", 64)};
  EXPECT_EQ(decoded(stream.bytes()), Bytes(64, 129));
}

// Two units of one byte each, with a restart between them: the second DC starts from 0 again.
TEST(JfifDecoder, RestartsWithOrWithoutTheirMarkers) {
  for (const char* data : {"43 ffd0 43", "43 43"}) {
    const TinyStream stream = {
        .start = "ffd8 ffdd 0004 0001", .frame = "ffc0 000b 08 0008 0010 01 011100", .data = data};
    EXPECT_EQ(decoded(stream.bytes()), Bytes(128, 129)) << data;
  }
}

TEST(JfifDecoder, FailsUnlessAWholeScanWasDecoded) {
  const std::pair<const char*, TinyStream> cases[] = {
      {"no SOI", {.start = "ffe0 0002"}},
      {"length below its own size", {.start = "ffd8 ffe0 0001"}},
      {"no quantisation table", {.quantization = ""}},
      {"quantisation id 2", {.quantization = "ffdb 0043 02" + repeated("01", 64)}},
      {"quantisation ids 0 and 2",
       {.quantization = "ffdb 0084 00" + repeated("01", 64) + "02" + repeated("01", 64)}},
      {"16-bit quantisation", {.quantization = "ffdb 0083 10" + repeated("0001", 64)}},
      {"frame names table 2", {.frame = "ffc0 000b 08 0008 0008 01 011102"}},
      {"12-bit samples", {.frame = "ffc0 000b 0c 0008 0008 01 011100"}},
      {"no DC table", {.dc = ""}},
      {"Huffman id 2", {.end = "ffc4 0013 02" + repeated("00", 16) + "ffd9"}},
      {"Huffman class 2", {.end = "ffc4 0013 20" + repeated("00", 16) + "ffd9"}},
      {"counts beyond the segment", {.ac = "ffc4 0014 10 0101" + repeated("00", 15)}},
      {"257 codes", {.ac = "ffc4 0114 10" + repeated("00", 14) + "02ff" + repeated("00", 257)}},
      {"undefined AC table", {.scan = "ffda 0008 01 0101 003f00"}},
      {"three components in a grey frame", {.scan = "ffda 000c 03 0100 0200 0300 003f00"}},
      {"scan header too long", {.scan = "ffda 0009 01 0100 003f00 00"}},
      {"scan header too short", {.scan = "ffda 0007 01 0100 003f"}},
      {"no scan", {.scan = "", .data = ""}},
      {"no coded data", {.data = ""}},
      {"coded bytes left over", {.data = "43 43"}},
      {"a second scan", {.end = "ffda 0008 01 0100 003f00 43 ffd9"}},
      {"no EOI", {.end = "ffd0"}},
  };
  for (const auto& [name, stream] : cases) EXPECT_EQ(decoded(stream.bytes()), Bytes()) << name;
}

TEST(JfifDecoder, WritesNothingToAnOutputThatWasSizedForAnotherImage) {
  Bytes pixels(63, 7);
  EXPECT_EQ(CJFIFDecoder().Decode(TinyStream().bytes(), pixels), 0u);

  CJFIFDecoder decoder;
  ASSERT_EQ(decoder.Decode(TinyStream{.frame = "ffc0 000b 08 0007 0009 01 011100"}.bytes()), 63u);
  EXPECT_EQ(decoder.Decode(TinyStream().bytes(), pixels), 0u);
  EXPECT_EQ(pixels, Bytes(63, 7));
}

TEST(JfifDecoder, ImpossibleCodesEndTheirBlock) {
  EXPECT_EQ(decoded(TinyStream{.data = "bf"}.bytes()), Bytes(64, 128)) << "DC size 17";
  EXPECT_EQ(decoded(TinyStream{.data = "47 ff00 ff00"}.bytes()), Bytes(64, 129)) << "no such code";
  // Behind the sixteen bits that are no code, 15 zeros and a 1 would show, quantised by 64.
  const TinyStream codeAfterNoCode = {
      .quantization = "ffdb 0043 00" + repeated("01", 16) + "40" + repeated("01", 47),
      .data = "47 ff00 fd"};
  EXPECT_EQ(decoded(codeAfterNoCode.bytes()), Bytes(64, 129)) << "a code after no code";
  // The fourth run of 15 zeros leads to coefficient 64; the other three are quantised away.
  const TinyStream longRun = {.quantization = "ffdb 0043 00 01" + repeated("00", 63),
                              .data = "45 b6 ff00"};
  EXPECT_EQ(decoded(longRun.bytes()), Bytes(64, 129));
}

// The luma's DC table counts three codes of length 1, the last of which cannot be. The chroma's DC
// table, defined before it, must come out as it went in: Y 129 and no colour.
TEST(JfifDecoder, AnOverfullTableLeavesTheOthersAlone) {
  const std::string chromaDc = "ffc4 0014 01 01" + repeated("00", 15) + "00";
  const std::string overfullLumaDc = "ffc4 0016 00 03" + repeated("00", 15) + "04 00 04";
  const TinyStream stream = {.frame = "ffc0 0011 08 0008 0008 03 011100 021100 031100",
                             .dc = chromaDc + overfullLumaDc,
                             .scan = "ffda 000c 03 0100 0210 0310 003f00",
                             .data = "40 3f"};
  EXPECT_EQ(decoded(stream.bytes()), Bytes(3 * 64, 129));
}

TEST(JfifDecoder, CutOffStreamFailsUnlessAnEoiFollows) {
  const auto [stream, pixels] = test::writeRandomJpeg({Sampling::Ycc420, 32, 32, 1});
  for (size_t size = 0; size < stream.size(); ++size) {
    ASSERT_EQ(decoded(Bytes(stream.data(), stream.data() + size)), Bytes()) << size;
  }

  auto [closed, whole] = test::writeRandomJpeg({Sampling::Gray, 64, 800, 3});
  closed.erase(closed.begin() + std::ssize(closed) / 2, closed.end() - 2);
  const Bytes half = decoded(closed);
  ASSERT_EQ(half.size(), whole.size());
  EXPECT_TRUE(std::equal(half.begin(), half.begin() + std::ssize(half) / 3, whole.begin()));
}

}  // namespace
}  // namespace ImgLib
