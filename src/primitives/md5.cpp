/*
 * Computes MD5 over a message that arrives in pieces. update() passes the bytes to the buffer,
 * which hands blocks to compress(), and compress() folds each one into the four state words.
 * finish() closes the message with its length, writes the state out as the digest and starts the
 * object afresh.
 */
#include "primitives/md5.h"

#include <bit>

#include "primitives/byte_order.h"

namespace primitives {
namespace {

// The integer part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// A row for each round; the four steps of a column cycle repeat through its 16 steps.
constexpr int kRotations[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Step i of a round takes the message word (first + stride * i) mod 16.
constexpr struct {
  // The strides are odd, so a round takes each of the 16 words exactly once. Step 3 of round 1
  // takes word (1 + 5 * 3) mod 16 = 0.
  unsigned first;
  unsigned stride;
} kWordOrder[4] = {{0, 1}, {1, 5}, {5, 3}, {0, 7}};

constexpr uint32_t mix(unsigned round, uint32_t b, uint32_t c, uint32_t d) {
  switch (round) {
    case 0:
      return (b & c) | (~b & d);
    case 1:
      return (b & d) | (c & ~d);
    case 2:
      return b ^ c ^ d;
    default:
      return c ^ (b | ~d);
  }
}

}  // namespace

Md5& Md5::update(std::span<const uint8_t> bytes) {
  buffer_.add(bytes, [this](const uint8_t* block) { compress(block); });
  return *this;
}

Md5::Digest Md5::finish() {
  Digest digest;
  finish(digest);
  return digest;
}

void Md5::finish(std::span<uint8_t, kDigestSize> digest) {
  uint8_t length[8];
  storeLittle<uint64_t>(length, buffer_.bitCount());
  buffer_.finish(length, [this](const uint8_t* block) { compress(block); });

  // The low byte goes first: a state word 0x67452301 leaves as 01 23 45 67.
  for (size_t i = 0; i < state_.size(); ++i) storeLittle<uint32_t>(&digest[4 * i], state_[i]);
  *this = Md5();
}

void Md5::compress(const uint8_t* block) {
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (unsigned round = 0; round < 4; ++round) {
    for (unsigned i = 0; i < 16; ++i) {
      const unsigned word = (kWordOrder[round].first + kWordOrder[round].stride * i) % 16;
      // Taken before the shift below, which overwrites a. b still holds its old value when the
      // rotated sum is added to it.
      const uint32_t sum =
          a + mix(round, b, c, d) + kSines[16 * round + i] + loadLittle<uint32_t>(block + 4 * word);
      a = d;
      d = c;
      c = b;
      b += std::rotl(sum, kRotations[round][i % 4]);
    }
  }
  // Adding to the former state, not replacing it, chains this block to those before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

}  // namespace primitives
