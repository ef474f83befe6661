/*
 * Takes image blocks through init, colour conversion in place, decompression into a second block,
 * clear and free. The compressed streams are written by hand or come from the simulator's encoder.
 * A block accepts init once and then needs free() before the next, and a failed decompression
 * leaves its target UNDEFINED. The decoded size must also equal the size estimated from width,
 * height and type, which many of the failing cases rest on.
 */
#include "framework/log_capture.h"
#include "scan/array_limit.h"
#include "scan/blocks/jbig_converter.h"
#include "scan/fixtures.h"
#include "scan/frames.h"
#include "simulator/jbig/encoder.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

using namespace test;
using namespace testing;
using enum QTRXDataType;
using enum QTRXStatus;

// Type and measures must be ones that init accepts, because the buffer has room for `bytes` only
// then.
QTRXImageBlock blockOf(const Bytes& bytes, QTRXDataType type, uint32_t width, uint32_t height,
                       QTRXDataType decoded = UNDEFINED) {
  QTRXImageBlock block;
  EXPECT_EQ(block.init(type, uint32_t(bytes.size()), width, height, true, decoded), SUCCESS);
  std::ranges::copy(bytes, block.getBuffer().begin());
  return block;
}

// Width and height are zero because a compressed block takes them from its stream; the last
// argument says what the stream decodes to.
QTRXImageBlock jbigBlock(const Bytes& stream) { return blockOf(stream, JBIG_DATA, 0, 0, BW_BITS); }

// A grey picture of 8 by 8 pixels, all 128: every coefficient is zero, and has the code 0.
Wire flatJpeg() {
  // The parts are a table of 64 ones, the frame header at 71 with height and width at 76, Huffman
  // tables at 84 and 106, and the scan at 128. Each Huffman table has a single one-bit code, 0,
  // for the symbol 0. The scan byte 3f is 00111111: one 0 for the DC value, one 0 that ends the
  // block, and ones as padding.
  return Wire(141, "ffd8 ffdb 0043 00")
      .put(7, Bytes(64, 1))
      .put(71, "ffc0 000b 08 0008 0008 01 011100")
      .put(84, "ffc4 0014 00 01")
      .put(106, "ffc4 0014 10 01")
      .put(128, "ffda 0008 01 0100 003f00 3f ffd9");
}

// The size may exceed what the measures need: 10 x 30 x 3 = 900 of 1000 bytes count as data, while
// the buffer keeps all 1000. Black and white lines round down to whole bytes, so 13 pixels take 1
// byte and 20 lines take 20. 65535 x 21846 x 3 is 2^32 + 65534, which in 32 bits would equal the
// given size.
TEST(ImageBlock, InitTakesOnlyWhatFitsItsType) {
  const struct {
    QTRXDataType type;
    uint32_t size, width, height;
    QTRXDataType decoded;
    int dataSize;  // -1: refused
  } cases[] = {
      {RGB_TRIPLETS, 1000, 10, 30, UNDEFINED, 900},
      {RGB_LINES, 900, 10, 30, UNDEFINED, 900},
      {RGB_TRIPLETS, 899, 10, 30, UNDEFINED, -1},
      {RGB_TRIPLETS, 65534, 65535, 21846, UNDEFINED, -1},  // which 32 bits would let pass
      {RGB_TRIPLETS, 100, 0xFFFFFFFF, 0xFFFFFFFF, UNDEFINED, -1},
      {BW_BITS, 20, 13, 20, UNDEFINED, 20},
      {GRAY_BYTES, 20, 0, 1, UNDEFINED, -1},
      {GRAY_BYTES, 20, 1, 0, UNDEFINED, -1},
      {JPEG_DATA, 20, 0, 0, GRAY_BYTES, 20},
      {JPEG_DATA, 20, 1, 0, GRAY_BYTES, -1},
      {JBIG_DATA, 0, 0, 0, BW_BITS, -1},
      {JPEG_DATA, 20, 0, 0, JPEG_DATA, -1},
      {ENCODED_DATA, 20, 1, 1, GRAY_BYTES, -1},
      {NULL_DATA, 0, 0, 0, UNDEFINED, 0},
      {NULL_DATA, 5, 0, 0, UNDEFINED, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    const bool taken = c.dataSize >= 0;
    QTRXImageBlock block;
    EXPECT_EQ(block.init(c.type, c.size, c.width, c.height, true, c.decoded),
              taken ? SUCCESS : INVALID_PARAMETER);
    // NULL_DATA keeps its type even when it is refused for having a size.
    EXPECT_EQ(block.getDataType(), taken || c.type == NULL_DATA ? c.type : UNDEFINED);
    EXPECT_EQ(block.getDataSize(), uint32_t(taken ? c.dataSize : 0));
    EXPECT_EQ(block.getBuffer().size(), taken ? c.size : 0);
    EXPECT_EQ(block.isLastBlock(), taken);
  }
}

// A refused init leaves the old content alone. clear() drops the data but does not make the block
// ready for init, which takes free().
TEST(ImageBlock, OnlyFreeMakesItReadyAgain) {
  QTRXImageBlock block = blockOf({1, 2}, GRAY_BYTES, 2, 1);
  EXPECT_EQ(block.init(GRAY_BYTES, 1, 1, 1, false), INVALID_PARAMETER);
  EXPECT_EQ(bytesIn(block), (Bytes{1, 2}));
  block.clear();
  EXPECT_TRUE(block.isLastBlock() && block.getData() == nullptr && block.getDataSize() == 0);
  EXPECT_EQ(block.init(GRAY_BYTES, 1, 1, 1, false), INVALID_PARAMETER);
  block.free();
  EXPECT_EQ(block.init(GRAY_BYTES, 1, 1, 1, false), SUCCESS);
}

TEST(ImageBlock, ColourIsBroughtIntoEitherOrder) {
  const Bytes rgb = fromHex("a1b1c1 a2b2c2  a3b3c3 a4b4c4");
  const Bytes bgr = fromHex("c1b1a1 c2b2a2  c3b3a3 c4b4a4");
  const std::pair<QTRXDataType, Bytes> forms[] = {
      {RGB_TRIPLETS, rgb},
      {BGR_TRIPLETS, bgr},
      {RGB_LINES, fromHex("a1a2 b1b2 c1c2  a3a4 b3b4 c3c4")}};
  for (const auto& [type, bytes] : forms) {
    QTRXImageBlock block = blockOf(bytes, type, 2, 2);
    EXPECT_EQ(QTRXImageBlock::ConvertColorDataToRGBTriplets(block), SUCCESS);
    EXPECT_EQ(bytesIn(block), rgb);
    EXPECT_EQ(block.getDataType(), RGB_TRIPLETS);
    // The first conversion changed the block in place, so the second needs a fresh one.
    block = blockOf(bytes, type, 2, 2);
    EXPECT_EQ(QTRXImageBlock::ConvertColorDataToBGRTriplets(block), SUCCESS);
    EXPECT_EQ(bytesIn(block), bgr);
    EXPECT_EQ(block.getDataType(), BGR_TRIPLETS);
  }
  QTRXImageBlock block;
  EXPECT_EQ(QTRXImageBlock::ConvertColorDataToRGBTriplets(block), INVALID_PARAMETER);
  // Grey of 6 by 2 has the same 12 bytes as the colour picture, so it is the type that gets it
  // refused.
  block = blockOf(rgb, GRAY_BYTES, 6, 2);
  EXPECT_EQ(QTRXImageBlock::ConvertColorDataToBGRTriplets(block), INVALID_PARAMETER);
}

TEST(Decompress, NeedsACompressedBlockAndAFreeOne) {
  QTRXImageBlock out;
  EXPECT_EQ(QTRXImageBlock::Decompress({}, out), INVALID_PARAMETER);
  // An uncompressed block counts as success but writes nothing, so `out` is still free for the
  // JPEG below.
  EXPECT_EQ(QTRXImageBlock::Decompress(blockOf({1}, GRAY_BYTES, 1, 1), out), SUCCESS);
  EXPECT_EQ(out.getDataType(), UNDEFINED);

  const QTRXImageBlock in = blockOf(flatJpeg(), JPEG_DATA, 0, 0, GRAY_BYTES);
  ASSERT_EQ(QTRXImageBlock::Decompress(in, out), SUCCESS);
  EXPECT_EQ(QTRXImageBlock::Decompress(in, out), INVALID_PARAMETER);
  EXPECT_EQ(bytesIn(out), Bytes(64, 128));
  EXPECT_TRUE(out.isLastBlock());
}

TEST(Decompress, TakesALackOfMemoryAsAnError) {
  const QTRXImageBlock in = blockOf(flatJpeg(), JPEG_DATA, 0, 0, GRAY_BYTES);
  QTRXImageBlock out;
  // The picture needs 64 bytes, one more than the limit, which is set after the input block has
  // been built.
  const ArrayLimit limit(63);
  EXPECT_EQ(QTRXImageBlock::Decompress(in, out), UNKNOWN_ERROR);
  EXPECT_EQ(out.getDataType(), UNDEFINED);
}

// Both streams stand for 30 lines but carry 10. The second gets there by having the height in its
// header, at byte 8, overwritten with 30. The other 20 lines must come out as zeros, and the 0xA5
// filling shows that the decoder writes them itself.
TEST(JbigConverter, LeavesWhiteTheLinesThatTheStreamDoesNotReach) {
  const Bytes lines = noise(4 * 10, 1);
  Bytes expected = lines;
  expected.resize(4 * 30);
  const simulator::JbigOptions shortened = {.stripeLines = 5, .newLength = {{30, 1}}};
  const Bytes cutOff = simulator::encodeJbig(lines, 32, 10, {.stripeLines = 5});
  for (const Bytes& stream : {simulator::encodeJbig(lines, 32, 10, shortened),
                              Bytes(Wire(cutOff.size(), toHex(cutOff)).put32(8, 30))}) {
    Bytes image(expected.size(), 0xA5);  // what the memory held before
    const Inner::DecodedImage decoded = Inner::QTRXJBIGImageConverter().decode(stream, image);
    EXPECT_EQ(decoded.size, image.size());
    EXPECT_EQ(image, expected);
  }
}

TEST(Decompress, RefusesWhatItCannotDecodeWhole) {
  const auto jbig = [](uint32_t width, uint32_t height, size_t size = 24) {
    // Builds a JBIG header with width at 4, height at 8 and 8 lines per stripe at 12, then ends
    // with a stripe marker. The header takes 20 bytes, so with size 20 nothing follows it.
    return jbigBlock(Wire(size, "00000100")
                         .put32(4, width)
                         .put32(8, height)
                         .put32(12, 8)
                         .put16(size - 2, 0xFF02));
  };
  const auto jpeg = [](const Bytes& stream, QTRXDataType type = GRAY_BYTES) {
    return blockOf(stream, JPEG_DATA, 0, 0, type);
  };
  // The decoder rounds lines up to whole bytes and the estimate rounds down, so 13 by 8 gives 16
  // against 8, and 7 by 8 gives 8 against 0. 2^19 pixels are 2^16 bytes, and 2^16 + 1 such lines
  // exceed 32 bits. In the JPEG, 4000 4000 at byte 76 makes 16384 x 16384 = 268435456, and fe at
  // byte 85 turns a Huffman table into a comment, so the scan has no table to decode with.
  const std::pair<QTRXImageBlock, const char*> cases[] = {
      {jbig(13, 8), "decompressed size (16) is not equal to estimated (8)"},
      {jbig(7, 8), "decompressed size (8) is not equal to estimated (0)"},
      {jbig(8, 8, 20), "wrong image parameters (size = -1, width = -1, height = -1)"},
      {jbig(8, 0xFFFFFFFF), "wrong image parameters (size = -1, width = 8, height = -1)"},
      {jbig(0, 8), "wrong image parameters (size = 0, width = 0, height = 8)"},
      {jbig(1 << 19, (1 << 16) + 1), "uncompressed size is too big"},
      {jbigBlock(Wire(24, "01010100 00000008 00000008")),
       "size (-1) is not equal to estimated (8)"},
      {jpeg(noise(100, 2)), "wrong image parameters"},
      {jpeg(flatJpeg().put(76, "4000 4000")), "uncompressed size is too big (268435456)"},
      {jpeg(flatJpeg().put(85, "fe")), "decompressed size (0) is not equal to estimated (64)"},
      {jpeg(flatJpeg(), BW_BITS), "decompressed size (0) is not equal to estimated (8)"},
  };
  for (const auto& [in, reason] : cases) {
    const LogCapture log;
    QTRXImageBlock out;
    EXPECT_EQ(QTRXImageBlock::Decompress(in, out), UNKNOWN_ERROR);
    EXPECT_EQ(out.getDataType(), UNDEFINED);
    EXPECT_THAT(log.messages(), ElementsAre(HasSubstr(reason)));
  }
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK
