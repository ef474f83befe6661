/*
 * Computes MD4 over a message given in pieces, and runs DES on single blocks. An MD4 digest goes
 * from smb_md_init through any number of updates to smb_md4_final; the context's buffer hands full
 * 64-byte blocks to compress, which folds each into the state. md4 does all of this for one whole
 * message.
 */
#include "smb/port/hash_primitives.h"

#include <bit>

namespace smb {
namespace {

using State = primitives::SecretArray<uint32_t, 4>;

// Each entry drives 16 steps: the mixing function, the constant added in each step, four rotations
// used in turn, and the order in which the block's words are read.
constexpr struct Round {
  uint32_t (*mix)(uint32_t b, uint32_t c, uint32_t d);
  uint32_t constant;
  int rotations[4];
  uint8_t words[16];
} kRounds[] = {
    {[](uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (~b & d); },
     0,
     {3, 7, 11, 19},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (b & d) | (c & d); },
     0x5a827999,
     {3, 5, 9, 13},
     {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}},
    {[](uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; },
     0x6ed9eba1,
     {3, 9, 11, 15},
     {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15}},
};

void compress(State& state, const uint8_t* block) {
  // After a password's only block these are its NT hash less the starting state, so they live
  // where they are wiped rather than where a spill would leave them.
  State words = state;
  uint32_t &a = words[0], &b = words[1], &c = words[2], &d = words[3];
  for (const Round& round : kRounds) {
    for (unsigned i = 0; i < 16; ++i) {
      // In the second round, step 1 takes word 4, which is bytes 16 to 19 of the block.
      const uint32_t word = primitives::loadLittle<uint32_t>(block + 4 * round.words[i]);
      // Computed before the registers shift, since it needs the old a. Overflow wraps modulo 2^32,
      // as MD4 requires.
      const uint32_t sum = a + round.mix(b, c, d) + word + round.constant;
      a = d;
      d = c;
      c = b;
      b = std::rotl(sum, round.rotations[i % 4]);
    }
  }
  // The block's result is added to the state it started from, so blocks must be compressed in
  // message order.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void smb_des_ecb(std::span<const uint8_t, DesSchedule::kBlockSize> block,
                 const DesSchedule& schedule, DesDirection direction,
                 std::span<uint8_t, DesSchedule::kBlockSize> out) {
  // The whole input is loaded before anything is stored, so `out` may be the same memory as
  // `block`.
  const auto in = primitives::loadBig<uint64_t>(block.data());
  primitives::storeBig<uint64_t>(
      out.data(), direction == DesDirection::Encrypt ? schedule.encrypt(in) : schedule.decrypt(in));
}

void smb_md_init(Md4Context& context) {
  context = {.state = State({0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476})};
}

void smb_md4_update(Md4Context& context, ByteView bytes) {
  context.buffer.add(bytes, [&](const uint8_t* block) { compress(context.state, block); });
}

SecretDigest smb_md4_final(Md4Context& context) {
  State& state = context.state;
  uint8_t length[sizeof(uint64_t)];
  primitives::storeLittle<uint64_t>(length, context.buffer.bitCount());
  context.buffer.finish(length, [&](const uint8_t* block) { compress(state, block); });

  SecretDigest digest;
  // Words go out low byte first: a state word of 0x67452301 would become 01 23 45 67.
  for (size_t i = 0; i < state.size(); ++i) {
    primitives::storeLittle<uint32_t>(&digest[sizeof(uint32_t) * i], state[i]);
  }
  // The context loses its starting state too, so another digest needs smb_md_init again.
  context = {};
  return digest;
}

SecretDigest md4(ByteView message) {
  Md4Context context;
  smb_md_init(context);
  smb_md4_update(context, message);
  return smb_md4_final(context);
}

}  // namespace smb
