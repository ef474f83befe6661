// What the JBIG decoder asks of the heap. A program of its own, because it replaces the
// allocation functions.
#include <gtest/gtest.h>

#include <algorithm>

#include "codec/jbig_decoder.h"
#include "codec/size_limit.h"
#include "simulator/jbig/encoder.h"
#include "support/scarce_memory.h"

namespace codec {
namespace {

TEST(JbigDecoder, GrowsAnImageOfUnknownHeightOnlyUpToTheSizeLimit) {
  // Lines of a mebibyte: the first room made for a reserve of 3600 of them would pass the limit.
  constexpr uint32_t kWidth = 8 << 20;
  constexpr uint32_t kLines = 2;
  const std::vector<uint8_t> white(size_t{kWidth} / 8 * kLines);
  const std::vector<uint8_t> stream = simulator::encodeJbig(
      white, kWidth, kLines, {.stripeLines = 1, .newLength = simulator::JbigOptions::NewLength{}});

  JBIGDecoder decoder(3600);
  ASSERT_TRUE(decoder.addInput(stream));
  const test::ScarceMemory memory(kMaxDecodedSize);
  const std::span<const uint8_t> lines = decoder.decode();
  EXPECT_EQ(lines.size(), white.size());
  EXPECT_TRUE(std::ranges::all_of(lines, [](uint8_t byte) { return byte == 0; }));
}

}  // namespace
}  // namespace codec
