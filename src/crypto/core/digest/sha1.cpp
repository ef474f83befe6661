/*
 * Computes SHA-1. Init sets the five starting words, Update hands data to the context's block
 * buffer, and Final pads, compresses what is left and writes the state big-endian. The buffer
 * calls back into the transform through the lambda from compressInto, so the chaining state
 * changes nowhere else between Init and Final.
 */
#include "crypto/core/digest/sha1.h"

#include <bit>

#include "primitives/byte_order.h"

namespace crypto {
namespace {

constexpr size_t kRounds = 80;

// The round's function together with its constant.
uint32_t mix(size_t round, uint32_t b, uint32_t c, uint32_t d) {
  if (round < 20) return ((b & c) | (~b & d)) + 0x5a827999;
  if (round < 40) return (b ^ c ^ d) + 0x6ed9eba1;
  if (round < 60) return ((b & c) | (b & d) | (c & d)) + 0x8f1bbcdc;
  return (b ^ c ^ d) + 0xca62c1d6;
}

void PAXE_SHA1_Transform(Sha1Context& context, const uint8_t* block) {
  SecretArray<uint32_t, kRounds> w;
  for (size_t t = 0; t < 16; ++t) w[t] = primitives::loadBig<uint32_t>(block + 4 * t);
  // Each later word depends on four earlier ones, so the schedule has to be filled in ascending
  // order.
  for (size_t t = 16; t < kRounds; ++t) {
    w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  }

  // Single words, which stay in registers, rather than an array that would need wiping.
  auto& state = context.state;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (size_t t = 0; t < kRounds; ++t) {
    // Computed before the shuffle below, which overwrites the old values from e upwards.
    const uint32_t first = std::rotl(a, 5) + mix(t, b, c, d) + e + w[t];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = first;
  }
  // Adding the old state, modulo 2^32, is what makes the compression hard to run backwards.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

auto compressInto(Sha1Context& context) {
  return [&context](const uint8_t* block) { PAXE_SHA1_Transform(context, block); };
}

}  // namespace

void PAXE_SHA1_Init(Sha1Context& context) {
  context = {.state = SecretArray<uint32_t, 5>(
                 {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0})};
}

void PAXE_SHA1_Update(Sha1Context& context, ByteView data) {
  context.buffer.add(data, compressInto(context));
}

void PAXE_SHA1_Final(Sha1Context& context, uint8_t* digest) {
  uint8_t lengthField[8];
  // The length goes in big-endian and counts the message alone, so it is taken before the padding.
  primitives::storeBig<uint64_t>(lengthField, context.buffer.bitCount());
  context.buffer.finish(lengthField, compressInto(context));
  // Five words of four bytes fill the 20 bytes that digest must have room for.
  for (size_t i = 0; i < context.state.size(); ++i) {
    primitives::storeBig<uint32_t>(digest + 4 * i, context.state[i]);
  }
}

Sha1Digest sha1Of(std::initializer_list<ByteView> pieces) {
  Sha1Context context;
  PAXE_SHA1_Init(context);
  for (const ByteView piece : pieces) PAXE_SHA1_Update(context, piece);
  Sha1Digest digest;
  PAXE_SHA1_Final(context, digest.data());
  return digest;
}

}  // namespace crypto
