/*
 * Checks the steps that turn scanned blocks into a page, each by itself and with small inputs that
 * can be worked out by hand. A PageLayout fixes size, resolution and enlargement; BlockConverter
 * checks blocks against it and cuts them; Enlarger interpolates lines and passes them on to
 * PageBuilder, which assembles the bitmap; PreviewBuilder draws a reduced copy alongside. Several
 * of these keep state from one block to the next, so many tests feed the same data in different
 * portions.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <tuple>

#include "plugin/multi_page/enlarger.h"
#include "plugin/page/kf_block.h"
#include "plugin/page/page_builder.h"
#include "plugin/page/page_layout.h"
#include "plugin/page/preview_builder.h"
#include "support/bytes.h"

namespace plugin {
namespace {

using test::Bytes;
using test::fromHex;

constexpr auto kGray = ImageFormat::Gray8;

// The size is that of the finished page. The exponents are powers of two, so a width of 64 with
// xExponent 2 is scanned as 16 pixels.
PageLayout pageOf(Size size, ImageFormat format = kGray, uint32_t xExponent = 0,
                  uint32_t yExponent = 0) {
  return {format, size, 300, xExponent, yExponent};
}

QTRXImageBlock blockOf(Size size, QTRXDataType type = QTRXDataType::GRAY_BYTES, bool last = false) {
  QTRXImageBlock block;
  const auto bytes = uint32_t(QTRXBytesPerLine(size.width, type) * size.height);
  EXPECT_EQ(block.init(type, bytes, size.width, size.height, last), QTRXStatus::SUCCESS);
  std::fill_n(block.getData(), bytes, 0);
  return block;
}

// The copy is made while the lock is held, which ends on return, so callers may go on to change
// the bitmap.
Bytes bytesIn(const RasterSlab& bitmap) {
  const LineLock lines(bitmap, bitmap.Lock(0, bitmap.Height()), "test");
  return {lines.data(), lines.data() + bitmap.Height() * bitmap.BytesPerLine()};
}

// The page that the enlarger makes of the grey pixels 00 40 over 80 c0, fed `linesAtOnce` at a
// time.
Bytes enlargedSquare(uint32_t xExponent, uint32_t yExponent, uint32_t linesAtOnce) {
  const Bytes source = fromHex("0040 80c0");
  const PageLayout layout = pageOf({2u << xExponent, 2u << yExponent}, kGray, xExponent, yExponent);
  PageBuilder page(layout);
  Enlarger enlarger(layout, page);
  for (uint32_t line = 0; line < 2; line += linesAtOnce) {
    enlarger.Resample({&source[2 * line], {2, linesAtOnce}, 2});
  }
  // Lines are interpolated towards the next one, and the last has none. Flushing must therefore
  // come before finish, which fills lines that are missing with white.
  enlarger.flush();
  return bytesIn(*page.finish(false));
}

TEST(PageLayout, FollowsTheResolutionThatIsScannedTimesTheFactors) {
  // The factor is the whole quotient of the requested and the scanned resolution if that is 2, 4,
  // 8 or 16, and otherwise 1. So 700 from 300 gives 2 and a page of 600, while 900 from 75 would
  // be 12 and stays at 75. Each axis has its own factor; where the flag is true, width and height
  // change places together with their exponents.
  const struct {
    uint32_t requested;
    QTRXActualParameters actual;
    Size size;
    uint32_t resolution, xExponent, yExponent;
  } cases[] = {
      {300, {0, false, 300, 300}, {2550, 3300}, 300, 0, 0},
      {250, {0, false, 200, 200}, {1700, 2200}, 200, 0, 0},
      {0, {0, false, 100, 100}, {850, 1100}, 100, 0, 0},
      {300, {0, false, 100, 100}, {850, 1100}, 100, 0, 0},
      {700, {0, false, 300, 300}, {5100, 6600}, 600, 1, 1},
      {1200, {0, false, 600, 300}, {10200, 13200}, 1200, 1, 2},
      {1200, {0, true, 600, 300}, {13200, 10200}, 1200, 2, 1},
      {600, {0, false, 75, 75}, {5104, 6600}, 600, 3, 3},
      {1200, {0, false, 75, 75}, {10208, 13200}, 1200, 4, 4},
      {600, {0, false, 600, 75}, {5100, 6600}, 600, 0, 3},
      {1200, {0, false, 75, 1200}, {10208, 13200}, 1200, 4, 0},
      {2400, {0, false, 300, 600}, {20400, 26400}, 2400, 3, 2},
      {1200, {0, true, 150, 75}, {13200, 10200}, 1200, 4, 3},
      {900, {0, false, 75, 75}, {638, 825}, 75, 0, 0},
      {3200, {0, false, 100, 100}, {850, 1100}, 100, 0, 0},
  };
  // The second number counts hundredths of an inch: 8.50 by 11.00. At 75 dots per inch that is
  // 637.5 pixels, rounded to 638 before enlarging, so a factor of 8 gives 5104 and not 5100.
  const QTRXScanParameters letter = {.areaWidth = {8, 50}, .areaHeight = {11, 0}};
  for (const auto& c : cases) {
    const PageLayout page = layOutPage(letter, c.actual, c.requested, Pipeline::SinglePage);
    EXPECT_EQ(std::tie(page.size, page.resolution, page.xExponent, page.yExponent),
              std::tie(c.size, c.resolution, c.xExponent, c.yExponent))
        << c.requested << " from " << c.actual.xResolution;
  }
  // A single page is enlarged from whole pixels, a job's are rounded at the resolution asked for.
  for (const auto& [requested, single, multi] :
       {std::tuple{300u, 2552u, 2550u}, {600u, 5104u, 5100u}, {1200u, 10208u, 10200u}}) {
    EXPECT_EQ(layOutPage(letter, {}, requested, Pipeline::SinglePage).size.width, single);
    EXPECT_EQ(layOutPage(letter, {}, requested, Pipeline::MultiPage).size.width, multi);
  }
}

TEST(PageLayout, KeepsToTheLimitsOfA32BitProcess) {
  const char* const tooLarge = "##err_kf_no_memory##";
  // Several limits meet here. 40000 by 10000 pixels pass and one line more does not; too large
  // wins over too small for 7 by 40001. In Rgb24, 16384 by 10922 stays just under 2^29 bytes and
  // 10923 goes over, yet that page passes when only half its width is scanned. The scanned width
  // 0x10000001 times 16 would wrap to 16 in 32 bits and look harmless.
  const std::pair<PageLayout, const char*> cases[] = {
      {pageOf({8, 8}), nullptr},
      {pageOf({7, 100}), "##err_image_too_small##"},
      {pageOf({100, 7}), "##err_image_too_small##"},
      {pageOf({40000, 10000}), nullptr},
      {pageOf({40000, 10001}), tooLarge},
      {pageOf({40001, 8}), tooLarge},
      {pageOf({7, 40001}), tooLarge},
      {pageOf({16384, 10922}, ImageFormat::Rgb24), nullptr},
      {pageOf({16384, 10923}, ImageFormat::Rgb24), tooLarge},
      {pageOf({16384, 10923}, ImageFormat::Rgb24, 1, 0), nullptr},
      // With the lines that the device sends, just under and exactly 1.5 GiB.
      {pageOf({16384, 16383}, ImageFormat::Rgb24, 1, 0), nullptr},
      {pageOf({16384, 16384}, ImageFormat::Rgb24, 1, 0), tooLarge},
      {pageOf({8, 8}, kGray, 4, 0).withScannedWidth(0x10000001), tooLarge},
  };
  for (const auto& [page, key] : cases) {
    // Also compares null with null, which stands for a page that is accepted.
    EXPECT_STREQ(sizeRefusal(page), key) << page.size.width << " x " << page.size.height;
  }
}

TEST(PageLayout, LeavesRoomForTheLastPageThatFitsToBeAssembled) {
  EXPECT_EQ(pagesThatFit(pageOf({16384, 10922}, ImageFormat::Rgb24)), 1u);
  // A page takes about 25.2 million bytes. 63 of them fit into 1.5 GiB and 64 do not, so 61 leaves
  // room for two more.
  EXPECT_EQ(pagesThatFit(pageOf({2550, 3300}, ImageFormat::Rgb24)), 61u);
}

// The host's previews have 36 dots per inch, and at least 128 pixels on their longer side.
TEST(PreviewSize, IsTheScriptsWithinTheLimitsAndElseTheHosts) {
  // At 300 dots per inch, 2550 by 3300 shrinks to 306 by 396, and 300 by 600 would be 36 by 72, so
  // it is raised to 64 by 128. A zero in the size asked for counts as no wish. Sides are cut to
  // 40000; if the wish is still refused, the preview takes the page's own size, as 100 by 200
  // shows, where the host's rule would give 64 by 128.
  const struct {
    Size page, asked, preview;
  } cases[] = {
      {{2550, 3300}, {}, {306, 396}},
      {{2550, 3300}, {100, 0}, {306, 396}},
      {{100, 128}, {}, {100, 128}},
      {{300, 600}, {}, {64, 128}},
      {{8, 40000}, {}, {1, 4800}},
      {{100, 200}, {500, 300}, {500, 300}},
      {{100, 200}, {UINT32_MAX, UINT32_MAX}, {100, 200}},
      {{100, 200}, {50, UINT32_MAX}, {50, 40000}},
      {{100, 200}, {30000, 1}, {100, 200}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(previewSizeOf(pageOf(c.page), c.asked), c.preview) << c.page.width;
  }
}

TEST(BlockConverter, CutsThePageAtItsLastLine) {
  BlockConverter converter(pageOf({16, 1001}, kGray, 0, 1));
  // 1001 lines at a factor of 2 need 501 scanned ones, rounded up. 300 of these are 59.9 percent,
  // cut to 59.
  EXPECT_EQ(converter.convert(blockOf({16, 300})).percent, 59);
  EXPECT_FALSE(converter.pageIsComplete());
  const KFBlock second = converter.convert(blockOf({16, 300}));
  // 501 - 300 leaves 201 lines; the other 99 of the block are dropped.
  EXPECT_EQ(second.lineCount, 201u);
  EXPECT_TRUE(second.completesPage());
  EXPECT_TRUE(converter.pageIsComplete());
}

TEST(BlockConverter, RefusesBlocksThatDoNotFitThePage) {
  const PageLayout page = pageOf({64, 64}, ImageFormat::Rgb24, 2, 2);
  const auto color = QTRXDataType::BGR_TRIPLETS;
  // A new converter for each block, so that a refusal comes from the block alone and not from an
  // earlier one.
  EXPECT_THROW(BlockConverter(page).convert(blockOf({16, 4})), BadBlock);
  EXPECT_THROW(BlockConverter(page).convert(blockOf({16, 4}, QTRXDataType::BW_BITS)), BadBlock);
  // Four times 10001 is 40004 pixels, beyond the 40000 that a page may be wide.
  EXPECT_THROW(BlockConverter(page).convert(blockOf({10001, 1}, color)), BadBlock);
  EXPECT_THROW(BlockConverter(page).convert({}), BadBlock);

  BlockConverter converter(page);
  converter.convert(blockOf({16, 4}, color));
  // The first block settles the width at 16, and later ones have to keep to it.
  EXPECT_THROW(converter.convert(blockOf({17, 4}, color)), BadBlock);
}

TEST(PageBuilder, CutsWhatIsTooMuchAndFillsWhatIsMissingWithWhite) {
  const Bytes source = fromHex("01020304");
  PageBuilder page(pageOf({3, 4}));
  // The fourth pixel is cut off. The next two lines are a pixel short and get ff at their end, and
  // the last line, never delivered, becomes white.
  page.append({source.data(), {4, 1}, 4});
  page.append({source.data(), {2, 2}, 2});
  EXPECT_EQ(bytesIn(*page.finish(false)), fromHex("010203 0102ff 0304ff ffffff"));

  PageBuilder low(pageOf({1, 2}));
  // Two of the four lines fill the page, and the second append adds nothing. With true, finish
  // gives the lines in reverse order: 02 before 01.
  low.append({source.data(), {1, 4}, 1});
  low.append({source.data(), {1, 4}, 1});
  EXPECT_EQ(bytesIn(*low.finish(true)), fromHex("02 01"));
}

TEST(Enlarger, GivesEveryLineHoweverThePageIsCut) {
  // New pixels lie between their neighbours: 00 and 40 doubled across give 00 20 40, and the last
  // value is repeated as it has no successor. The same holds downwards, where 00 and 80 in four
  // steps give 00 20 40 60.
  const struct {
    uint32_t xExponent, yExponent;
    const char* page;
  } cases[] = {
      {1, 0, "00204040 80a0c0c0"},
      {0, 1, "0040 4080 80c0 80c0"},
      {1, 1, "00204040 40608080 80a0c0c0 80a0c0c0"},
      {2, 1, "0010203040404040 4050607080808080 8090a0b0c0c0c0c0 8090a0b0c0c0c0c0"},
      {1, 2, "00204040 20406060 40608080 6080a0a0 80a0c0c0 80a0c0c0 80a0c0c0 80a0c0c0"},
  };
  for (const auto& c : cases) {
    // One line per call makes the enlarger carry the previous line over from call to call, and the
    // result must not differ.
    for (const uint32_t linesAtOnce : {1u, 2u}) {
      EXPECT_EQ(enlargedSquare(c.xExponent, c.yExponent, linesAtOnce), fromHex(c.page))
          << c.page << ", " << linesAtOnce;
    }
  }
}

TEST(Enlarger, ReachesEightAndSixteenTimesTheScannedResolution) {
  const std::pair<uint32_t, uint32_t> exponents[] = {{3, 0}, {0, 3}, {4, 0}, {0, 4}, {3, 3},
                                                     {4, 4}, {4, 1}, {2, 3}, {3, 4}};
  for (const auto& [xExponent, yExponent] : exponents) {
    // From each pixel to the next in as many steps as the factor, and the last ones repeated. The
    // steps of 0x40 across and 0x80 down divide evenly.
    const uint32_t xFactor = 1u << xExponent;
    const uint32_t yFactor = 1u << yExponent;
    Bytes expected;
    for (uint32_t y = 0; y < 2 * yFactor; ++y) {
      for (uint32_t x = 0; x < 2 * xFactor; ++x) {
        // At a factor of 8, x = 1 adds 8 and x = 8 the full 0x40, where min holds it for the rest
        // of the line. The largest sum is 0xC0, so a byte is enough.
        expected.push_back(
            uint8_t(0x40 * std::min(x, xFactor) / xFactor + 0x80 * std::min(y, yFactor) / yFactor));
      }
    }
    for (const uint32_t linesAtOnce : {1u, 2u}) {
      EXPECT_EQ(enlargedSquare(xExponent, yExponent, linesAtOnce), expected)
          << xExponent << ", " << yExponent << ", " << linesAtOnce;
    }
  }
}

TEST(PreviewBuilder, CarriesFractionsOfLinesFromBlockToBlock) {
  // Ten of the 100 page lines are 1.2 of the 12 preview lines, so blocks of equal size draw
  // different numbers of lines. Each sum lists what the three blocks draw, and for small blocks it
  // depends on the pipeline.
  const struct {
    Pipeline pipeline;
    uint32_t blockLines, drawn;
  } cases[] = {
      {Pipeline::SinglePage, 10, 2 + 3 + 2},
      {Pipeline::MultiPage, 10, 2 + 3 + 2},
      {Pipeline::SinglePage, 2, 1 + 1 + 1},
      {Pipeline::MultiPage, 2, 1 + 2 + 1},
  };
  const PageLayout layout = pageOf({40, 100});
  for (const auto& c : cases) {
    PreviewBuilder preview(layout, {10, 12}, c.pipeline);
    const KFBlock block = {blockOf({40, c.blockLines}), c.blockLines};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(preview.append(block.lines()));

    const Bitmap page = makeBitmap(layout.size, kGray, 300, Keeping::Lasting);
    preview.attachTo(*page);
    Bytes expected(3 * 10 * c.drawn, 0x00);
    expected.resize(3 * 10 * 12, 0xFF);
    EXPECT_EQ(bytesIn(*page->Preview()), expected) << c.drawn;
  }
}

}  // namespace
}  // namespace plugin
