#include <gtest/gtest.h>

#include <set>

#include "simulator/page/document.h"
#include "support/bytes.h"

namespace simulator {
namespace {

// Otherwise a page out of order, or turned the wrong way, could pass for the right one.
TEST(Page, EvenSmallPagesDifferFromOneAnotherAndFromTheirTurns) {
  for (const ColorMode mode :
       {ColorMode::LineArt, ColorMode::Halftone, ColorMode::Gray, ColorMode::Color}) {
    std::set<test::Bytes> seen;
    for (unsigned number = 1; number <= 6; ++number) {
      const Image page = drawPage({.width = 32, .height = 32, .mode = mode, .number = number});
      for (unsigned turns = 0; turns < 4; ++turns) seen.insert(turnedClockwise(page, turns).bytes);
    }
    EXPECT_EQ(seen.size(), 6u * 4);
  }
}

TEST(Page, TurnsClockwise) {
  Image gray(3, 2, ColorMode::Gray);
  gray.bytes = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(toPnm(turnedClockwise(gray, 1)), "P5\n2 3\n255\n\4\1\5\2\6\3");

  Image bits(3, 2, ColorMode::LineArt);
  bits.bytes = {0b1100'0000, 0b0010'0000};
  EXPECT_EQ(toPnm(turnedClockwise(bits, 1)), "P4\n2 3\n\x40\x40\x80");
}

}  // namespace
}  // namespace simulator
