/*
 * Applies the turns and flips of CImageTransform to known and random pictures. kTransforms
 * describes each function by three flags, from which expected works out the picture pixel by
 * pixel, and the results must match byte for byte. The functions share one signature, so each test
 * can loop over the table; a call without a target just returns the size.
 */
#include "kf/image_transform.h"

#include <gtest/gtest.h>

#include "support/picture.h"

namespace {

using test::Bytes;
using test::Picture;

// Where a target pixel comes from: its coordinates are swapped, then counted from the far side.
struct Transform {
  const char* name;
  // Takes its type from Rotate90, so a function with other parameters would not compile in the
  // table.
  decltype(&CImageTransform::Rotate90) apply;
  bool swapped;
  bool fromRight;
  bool fromBottom;
};

constexpr Transform kTransforms[] = {
    {"Rotate90", CImageTransform::Rotate90, true, true, false},
    {"Rotate180", CImageTransform::Rotate180, false, true, true},
    {"Rotate270", CImageTransform::Rotate270, true, false, true},
    {"VerticalFlip", CImageTransform::VerticalFlip, false, true, false},
    {"HorizontalFlip", CImageTransform::HorizontalFlip, false, false, true},
};

// Builds the result by asking for the source of each target pixel. Rotate90 of the rows abc and
// def: target (1, 0) is swapped to (0, 1), counted from the right that is (2, 1), the f.
Picture expected(const Picture& source, const Transform& transform) {
  return Picture::of(transform.swapped ? source.height : source.width,
                     transform.swapped ? source.width : source.height, source.depth,
                     [&](uint32_t x, uint32_t y, uint32_t c) {
                       if (transform.swapped) std::swap(x, y);
                       return source.at(transform.fromRight ? source.width - 1 - x : x,
                                        transform.fromBottom ? source.height - 1 - y : y, c);
                     });
}

TEST(ImageTransform, GoesTheWayThatItsNameSays) {
  const Bytes source = test::bytesOf("abcdef");  // two rows
  // In the order of kTransforms. VerticalFlip mirrors left and right, HorizontalFlip swaps top and
  // bottom.
  const char* results[] = {"cfbead", "fedcba", "daebfc", "cbafed", "defabc"};
  for (size_t i = 0; i < std::size(kTransforms); ++i) {
    Bytes target(6);
    EXPECT_EQ(kTransforms[i].apply(3, 2, 8, source.data(), target.data()), 6u);
    EXPECT_EQ(target, test::bytesOf(results[i])) << kTransforms[i].name;
  }
}

TEST(ImageTransform, MovesEveryPixelAndKeepsTheUnusedBits) {
  constexpr uint8_t kUnused = 0x55;
  // Widths such as 9, 17 and 83 leave spare bits at the end of packed lines, while 16 and 64 fill
  // their bytes.
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1},    {2, 9},    {9, 2},   {16, 8},
                                                 {17, 129}, {64, 256}, {83, 261}};
  for (const uint32_t depth : {1, 8, 24}) {
    for (const auto& [width, height] : sizes) {
      const Picture picture = Picture::random(width, height, depth);
      // Spare bits are 1 in the source and 0x55 in the target, so bits copied by mistake stand
      // out.
      const Bytes source = picture.bytes(true, 0xFF);
      for (const Transform& transform : kTransforms) {
        const Bytes wanted = expected(picture, transform).bytes(true, kUnused);
        Bytes target(wanted.size(), kUnused);
        EXPECT_EQ(transform.apply(width, height, depth, nullptr, nullptr), wanted.size());
        EXPECT_EQ(transform.apply(width, height, depth, source.data(), target.data()),
                  wanted.size());
        EXPECT_EQ(target, wanted) << transform.name << ' ' << width << 'x' << height << 'x'
                                  << depth;
      }
    }
  }
}

TEST(ImageTransform, WritesNothingForEmptyOrImpossibleImages) {
  constexpr uint32_t kFailed = 0xFFFFFFFF;
  const struct {
    // 65536 * 65536 is exactly 2^32 and would wrap to 0. 40000 * 40000 pixels still fit 32 bits,
    // but not their 4.8 billion bytes.
    uint32_t width, height, depth, answer;
  } cases[] = {{0, 5, 8, 0},
               {5, 0, 1, 0},
               {1, 1, 16, kFailed},
               {65536, 65536, 8, kFailed},
               {40000, 40000, 24, kFailed},
               {0xFFFFFFFF, 0xFFFFFFFF, 1, kFailed}};
  const uint8_t source = 1;
  uint8_t target = 2;
  for (const Transform& transform : kTransforms) {
    for (const auto& [width, height, depth, answer] : cases) {
      EXPECT_EQ(transform.apply(width, height, depth, &source, &target), answer) << width;
    }
    // With a target but no source the call fails, unlike the size question that passes neither.
    EXPECT_EQ(transform.apply(1, 1, 8, nullptr, &target), kFailed);
  }
  // One byte serves all the calls above, so a write by any of them that changed it shows here.
  EXPECT_EQ(target, 2);
}

}  // namespace
