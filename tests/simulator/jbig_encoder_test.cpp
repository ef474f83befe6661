/*
 * Holds the JBIG encoder to the figures of ITU-T T.82, first the arithmetic coder alone and then
 * whole images. A failure in the first test points to the coder, one in the second alone to the
 * templates or the framing around it.
 */
#include <gtest/gtest.h>

#include <bit>

#include "simulator/jbig/arithmetic_encoder.h"
#include "simulator/jbig/encoder.h"
#include "simulator/jbig/test_image.h"
#include "support/bytes.h"

namespace simulator {
namespace {

using test::fromHex;

TEST(JbigEncoder, CodesTheDecisionsOfT82) {
  const auto decisions =
      fromHex("05e0 0000 8b00 01c4 1700 0034 7fff 1a3f 951b 05d8 1d17 e770 0000 0000 0656 0e6a");
  // The contexts are given up to their last set bit; resize() fills the rest with zeros, one
  // context bit for each decision.
  auto contexts = fromHex("0fe0 0000 0f00 00f0 ff00");
  contexts.resize(decisions.size());

  ArithmeticEncoder coder;
  for (size_t i = 0; i < decisions.size(); ++i) {
    // Bits go in from the most significant down, as the standard prints them.
    for (int bit = 7; bit >= 0; --bit) {
      coder.encode(contexts[i] >> bit & 1, decisions[i] >> bit & 1);
    }
  }
  EXPECT_EQ(coder.finishStripe(),
            fromHex("6989 995c 32ea faa0 d5ff 0052 7fff 00ff 00ff 00c0 0000 003f ff00 2d20 8291"));
}

TEST(JbigEncoder, CodesTheImageOfT82ToItsPublishedSizes) {
  const auto bits = jbigTestImage();
  int black = 0;
  for (const uint8_t byte : bits) black += std::popcount(byte);
  // Counting the black pixels first tells a wrong test image from a wrong encoder.
  EXPECT_EQ(black, 861965);

  const auto size = [&](const JbigOptions& options) {
    return encodeJbig(bits, kJbigTestImageWidth, kJbigTestImageHeight, options).size();
  };
  EXPECT_EQ(size({}), 317384u);
  EXPECT_EQ(size({.twoLineTemplate = true}), 317132u);
}

}  // namespace
}  // namespace simulator
