/*
 * Checks RasterSlab's line locks, growth and preview, then the turning and resizing of bitmaps.
 * The helpers resized and rotated wrap what rsTransformations creates in a Bitmap, and pixelsOf
 * gives the bytes to compare with values worked out by hand. A slab refuses to grow while a line
 * is locked, so the tests pair Lock with Unlock before they expect IncreaseInBottom to succeed.
 */
#include "host/raster_slab.h"

#include <gtest/gtest.h>

#include <thread>

#include "bitmaps.h"
#include "host/rs_transformations.h"

namespace {

using namespace test;

Bitmap resized(const Bitmap& source, unsigned width, unsigned height,
               rsTransformations::resizeType type) {
  return Bitmap(
      rsTransformations::CreateResized(source.get(), width, height, type, true, nullptr, false));
}

Bitmap rotated(const Bitmap& source, double degrees) {
  return Bitmap(rsTransformations::CreateRotated(source.get(), degrees, nullptr));
}

TEST(RasterSlab, GrowsAtTheBottomButNotUnderALock) {
  RasterSlab page(2, 0, 2, ImageFormat::Gray8, 300, 0, nullptr, false);
  EXPECT_FALSE(page.Lock(0, 1));
  for (uint8_t y = 0; y < 3; ++y) {
    ASSERT_TRUE(page.IncreaseInBottom(1));
    uint8_t* line = page.Lock(y, 1);
    line[0] = line[1] = y;
    // The lock taken above is still held, so growth is refused and `line` keeps pointing at valid
    // memory.
    EXPECT_FALSE(page.IncreaseInBottom(1));
    page.Unlock(line);
  }
  // Added to the height of 3 in 32 bits, this count wraps to 2, so a check of the bare sum would
  // miss it.
  EXPECT_FALSE(page.IncreaseInBottom(0xFFFFFFFF));
  EXPECT_EQ(pixelsOf(page), (Bytes{0, 0, 1, 1, 2, 2}));
  EXPECT_FALSE(page.Lock(0, 0) || page.Lock(2, 2) || page.Lock(2, 0xFFFFFFFF));
}

TEST(RasterSlab, IsEmptyWhenItCannotBeMade) {
  // Two Rgb24 pixels need 6 bytes but get 5; format 4 is refused; the last size multiplies to
  // about 2^62 bytes.
  const struct {
    unsigned width, height, bytesPerLine;
    ImageFormat format;
  } cases[] = {{2, 1, 5, ImageFormat::Rgb24},
               {2, 1, 8, ImageFormat{4}},
               {1, 0x7FFFFFFF, 0x7FFFFFFF, ImageFormat::Gray8}};
  for (const auto& [width, height, bytesPerLine, format] : cases) {
    RasterSlab page(width, height, bytesPerLine, format, 300, 0, nullptr, false);
    EXPECT_EQ(page.Width() + page.Height(), 0u);
    EXPECT_FALSE(page.IncreaseInBottom(1) || page.Lock(0, 1) || page.LockRGB(0, 1));
  }
}

TEST(RasterSlab, ShowsEveryFormatAsRgbToSeveralThreads) {
  for (const uint32_t depth : {1, 8, 24}) {
    const Picture picture = Picture::random(11, 4, depth);
    // Line y of the result is line y + 1 of the picture, as the lock starts at 1. Grey repeats its
    // one sample in all three channels, and a set bit becomes 255.
    const Picture wanted = Picture::of(11, 2, 24, [&](auto x, auto y, auto c) {
      return picture.at(x, y + 1, c % picture.channels()) * (depth == 1 ? 255 : 1);
    });
    const Bitmap bitmap = bitmapOf(picture);
    const auto look = [&] {
      const uint8_t* rgb = bitmap->LockRGB(1, 2);
      // Takes and returns a second lock while the first is held; `rgb` must survive that in both
      // threads.
      bitmap->Unlock(bitmap->LockRGB(0, 1));
      EXPECT_EQ(Bytes(rgb, rgb + wanted.samples.size()), wanted.samples);
      bitmap->Unlock(rgb);
    };
    { const std::jthread one(look), other(look); }
    // Both threads were joined at the brace above, so a refusal here would mean that a lock was
    // not given back.
    EXPECT_TRUE(bitmap->IncreaseInBottom(1));
  }
}

TEST(RasterSlab, KeepsACopyOfItsPreview) {
  const Bitmap page = bitmapOf(1, 8, {1});
  // The bitmap passed in dies at the end of this statement, so the next line can read its pixels
  // only from a copy.
  page->SetPreview(bitmapOf(1, 24, {1, 2, 3, 4, 5, 6}).get());
  EXPECT_EQ(pixelsOf(*page->Preview()), (Bytes{1, 2, 3, 4, 5, 6}));
  page->SetPreview(nullptr);
  EXPECT_FALSE(page->Preview());
}

TEST(Transformations, TurnCounterClockwise) {
  const Bitmap page = bitmapOf(3, 8, bytesOf("abcdef"));
  const Bitmap turned = rotated(page, 90);
  EXPECT_EQ(std::tuple(turned->Width(), turned->Height(), turned->Resolution()),
            std::tuple(2u, 3u, 300));
  EXPECT_EQ(pixelsOf(*turned), bytesOf("cfbead"));
  EXPECT_EQ(pixelsOf(*rotated(page, 180)), bytesOf("fedcba"));
  EXPECT_EQ(pixelsOf(*rotated(page, -90)), bytesOf("daebfc"));
  EXPECT_EQ(pixelsOf(*rotated(bitmapOf(3, 1, {1, 0, 0}), 180)), Bytes{0b001'11111});
  EXPECT_FALSE(rotated(page, 45) || rotated(nullptr, 90));
}

TEST(Transformations, EnlargeBetweenNeighbours) {
  constexpr auto kLinear = rsTransformations::rtLinear;
  // The second line lies half way between the first two: (0 + 40) / 2 = 20, (50 + 120) / 2 = 85.
  // Beyond the last pixel or line the edge is repeated.
  EXPECT_EQ(pixelsOf(*resized(bitmapOf(2, 8, {0, 100, 40, 200, 80, 0}), 4, 6, kLinear)),
            (Bytes{0,  50, 100, 100, 20, 85, 150, 150, 40, 120, 200, 200,
                   60, 80, 100, 100, 80, 40, 0,   0,   80, 40,  0,   0}));
  EXPECT_EQ(pixelsOf(*resized(bitmapOf(2, 24, {0, 9, 200, 100, 9, 100}), 3, 1, kLinear)),
            (Bytes{0, 9, 200, 66, 9, 133, 100, 9, 100}));
  const Bitmap bits = bitmapOf(2, 1, {1, 0, 0, 1});
  EXPECT_EQ(pixelsOf(*resized(bits, 8, 4, kLinear)), (Bytes{0xF0, 0xF0, 0x0F, 0x0F}));
  EXPECT_EQ(pixelsOf(*resized(bits, 6, 2, kLinear)), (Bytes{0b111000'11, 0b000111'11}));
  EXPECT_FALSE(resized(bits, 0, 1, kLinear) || resized(bits, 0x7FFFFFFF, 0xFFFFFFFF, kLinear));
}

TEST(Transformations, ReduceToTheMean) {
  constexpr auto kAverage = rsTransformations::rtAverage;
  // Five columns split into two and three: (0 + 10 + 20 + 50) / 4 = 20 and (1 + 2 + 3 + 4 + 5 + 9)
  // / 6 = 4.
  EXPECT_EQ(pixelsOf(*resized(bitmapOf(5, 8, {0, 10, 1, 2, 3, 20, 50, 4, 5, 9}), 2, 1, kAverage)),
            (Bytes{20, 4}));
  EXPECT_EQ(pixelsOf(*resized(bitmapOf(2, 24, {0, 9, 200, 100, 9, 100}), 1, 2, kAverage)),
            (Bytes{50, 9, 150, 50, 9, 150}));
  // Bits are averaged to grey: four of four set give 255, one of four gives 63.75, rounded to 64.
  EXPECT_EQ(pixelsOf(*resized(bitmapOf(4, 1, {1, 1, 1, 0, 1, 1, 0, 0}), 2, 1, kAverage)),
            (Bytes{255, 64}));
  // The sum, 255000, does not fit 16 bits.
  EXPECT_EQ(pixelsOf(*resized(bitmapOf(1, 8, Bytes(1000, 255)), 1, 1, kAverage)), Bytes{255});
}

}  // namespace
