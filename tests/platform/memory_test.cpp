/*
 * Checks that global blocks come zeroed, and that a growing buffer keeps its content through moves
 * and refused growth.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/global_memory.h"
#include "platform/growing_memory.h"
#include "support/bytes.h"

namespace platform {
namespace {

TEST(GlobalMemory, ComesZeroedEvenWhenItIsUsedAgain) {
  constexpr size_t kSize = 64;
  for (int round = 0; round < 2; ++round) {
    auto* block = static_cast<uint8_t*>(allocateGlobal(kSize));
    EXPECT_EQ(test::Bytes(block, block + kSize), test::Bytes(kSize));
    // Dirties the block before it is freed, so that the second round notices memory handed out
    // again uncleared.
    std::memset(block, 0xFF, kSize);
    freeGlobal(block);
  }
}

TEST(GrowingMemory, KeepsItsBytesAndSeldomMoves) {
  constexpr size_t kPieces = 200;
  const test::Bytes noise = test::noise(200'003 + kPieces, 1);
  // Each piece is 200,003 bytes and starts one byte later in the noise than the one before, so a
  // piece in the wrong place does not match. The last ends at 199 + 200,003, within the noise.
  const size_t piece = noise.size() - kPieces;
  GrowingMemory memory;
  int moves = 0;
  for (size_t i = 0; i < kPieces; ++i) {
    const uint8_t* before = memory.data();
    ASSERT_TRUE(memory.growTo((i + 1) * piece));
    moves += memory.data() != before;
    std::memcpy(memory.data() + i * piece, &noise[i], piece);
  }
  EXPECT_LT(moves, 12);

  // A refused growth must leave the size and the bytes as they were, which the checks below
  // confirm.
  EXPECT_FALSE(memory.growTo(SIZE_MAX));
  EXPECT_FALSE(memory.growTo(SIZE_MAX / 2 - (4 << 20)));
  ASSERT_EQ(memory.size(), kPieces * piece);
  for (size_t i = 0; i < kPieces; ++i) {
    ASSERT_EQ(std::memcmp(memory.data() + i * piece, &noise[i], piece), 0) << i;
  }
}

}  // namespace
}  // namespace platform
