#include "primitives/des.h"

#include <bit>
#include <utility>

#include "primitives/byte_order.h"
#include "primitives/wipe.h"

namespace primitives {
namespace {

// The tables number bits as the standard does: from 1, the most significant first.
constexpr std::array<uint8_t, 64> kInitialPermutation = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr std::array<uint8_t, 64> kFinalPermutation = [] {
  std::array<uint8_t, 64> inverse{};
  for (uint8_t bit = 1; bit <= 64; ++bit) inverse[kInitialPermutation[bit - 1] - 1] = bit;
  return inverse;
}();

constexpr uint8_t kRoundPermutation[] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                                         26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                                         3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kPermutedChoice1[] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                        10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                        63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                        14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPermutedChoice2[] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kKeyRotations[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Four rows for each box, a hex digit for each column.
constexpr uint64_t kBoxes[8][4] = {
    {0xe4d12fb83a6c5907, 0x0f74e2d1a6cb9538, 0x41e8d62bfc973a50, 0xfc8249175b3ea06d},
    {0xf18e6b34972dc05a, 0x3d47f28ec01a69b5, 0x0e7ba4d158c6932f, 0xd8a13f42b67c05e9},
    {0xa09e63f51dc7b428, 0xd709346a285ecbf1, 0xd6498f30b12c5ae7, 0x1ad069874fe3b52c},
    {0x7de3069a1285bc4f, 0xd8b56f03472c1ae9, 0xa690cb7df13e5284, 0x3f06a1d8945bc72e},
    {0x2c417ab6853fd0e9, 0xeb2c47d150fa3986, 0x421bad78f9c5630e, 0xb8c71e2d6f09a453},
    {0xc1af92680d34e75b, 0xaf427c9561de0b38, 0x9ef528c3704a1db6, 0x432c95fabe17608d},
    {0x4b2ef08d3c975a61, 0xd0b7491ae35c2f86, 0x14bdc37eaf680592, 0x6bd814a7950fe23c},
    {0xd2846fb1a93e50c7, 0x1fd8a374c56b0e92, 0x7b419ce206adf358, 0x21e74a8dfc90356b},
};

constexpr uint64_t permute(uint64_t value, unsigned width, std::span<const uint8_t> table) {
  uint64_t result = 0;
  for (const uint8_t bit : table) result = result << 1 | (value >> (width - bit) & 1);
  return result;
}

constexpr uint32_t substitute(unsigned box, unsigned sixBits) {
  const unsigned row = (sixBits >> 4 & 2) | (sixBits & 1);
  const unsigned column = sixBits >> 1 & 15;
  return kBoxes[box][row] >> 4 * (15 - column) & 15;
}

uint32_t scramble(uint32_t half, uint64_t roundKey) {
  uint32_t result = 0;
  for (unsigned box = 0; box < 8; ++box) {
    // Each box sees its own four bits of the half and their two neighbours.
    const uint32_t expanded = std::rotl(half, int(4 * box + 5));
    result = result << 4 | substitute(box, (expanded ^ roundKey >> 6 * (7 - box)) & 63);
  }
  return uint32_t(permute(result, 32, kRoundPermutation));
}

uint64_t runRounds(uint64_t block, auto roundKey, auto end) {
  block = permute(block, 64, kInitialPermutation);
  auto left = uint32_t(block >> 32);
  auto right = uint32_t(block);
  for (; roundKey != end; ++roundKey) {
    left = std::exchange(right, left ^ scramble(right, *roundKey));
  }
  return permute(uint64_t{right} << 32 | left, 64, kFinalPermutation);
}

constexpr uint64_t rotateKeyHalf(uint64_t half, unsigned count) {
  constexpr uint64_t kMask = (1 << 28) - 1;
  half &= kMask;
  return (half << count | half >> (28 - count)) & kMask;
}

}  // namespace

Des::Des(std::span<const uint8_t, kKeySize> key) {
  uint64_t halves = permute(loadBig<uint64_t>(key.data()), 64, kPermutedChoice1);
  for (size_t round = 0; round < roundKeys_.size(); ++round) {
    const unsigned count = kKeyRotations[round];
    halves = rotateKeyHalf(halves >> 28, count) << 28 | rotateKeyHalf(halves, count);
    roundKeys_[round] = permute(halves, 56, kPermutedChoice2);
  }
  // The rotations come full circle, so the halves end as they began: the key's 56 bits.
  wipe(halves);
}

uint64_t Des::encrypt(uint64_t block) const {
  return runRounds(block, roundKeys_.begin(), roundKeys_.end());
}

uint64_t Des::decrypt(uint64_t block) const {
  return runRounds(block, roundKeys_.rbegin(), roundKeys_.rend());
}

}  // namespace primitives
