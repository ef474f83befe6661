/*
 * Computes SHA-256, SHA-384 and SHA-512 from one set of templates. The word type sets the block
 * size and the width of the arithmetic, while a Shape supplies the round count and the rotations.
 * start loads the initial words, the block buffer passes each full block to the transform through
 * compressInto, and finish appends the length and writes as many state words as the digest needs.
 * SHA-384 is SHA-512 with other starting words and a shorter output.
 */
#include "crypto/core/digest/sha2.h"

#include <bit>

#include "primitives/byte_order.h"

namespace crypto {
namespace {

using primitives::storeBig;

// The fractions of the cube roots of the first 80 primes, and of the square roots of the first
// eight and the next eight. SHA-256 takes the upper half of each.
constexpr uint64_t kRoundConstants[] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};
constexpr std::array<uint64_t, 8> kStart = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
constexpr std::array<uint64_t, 8> kSha384Start = {
    0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
    0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

// Lets both widths share one table. For a 32-bit word the shift is 32, so 0x428a2f98d728ae22 gives
// 0x428a2f98; for a 64-bit word it is 0 and the constant stays whole.
template <typename Word>
constexpr Word upperBits(uint64_t constant) {
  return Word(constant >> (64 - 8 * sizeof(Word)));
}

// What SHA-256 and SHA-512 differ in, apart from the width of a word.
struct Shape {
  using Turns = std::array<int, 3>;
  size_t rounds;
  // The sums use all three numbers as rotations. In the sigmas the third is a plain shift, so {7,
  // 18, 3} means rotate by 7, rotate by 18 and shift by 3.
  Turns sum0, sum1, sigma0, sigma1;
};
constexpr Shape kSha256Shape = {64, {2, 13, 22}, {6, 11, 25}, {7, 18, 3}, {17, 19, 10}};
constexpr Shape kSha512Shape = {80, {28, 34, 39}, {14, 18, 41}, {1, 8, 7}, {19, 61, 6}};

auto sum(auto x, const Shape::Turns& turns) {
  return std::rotr(x, turns[0]) ^ std::rotr(x, turns[1]) ^ std::rotr(x, turns[2]);
}

auto sigma(auto x, const Shape::Turns& turns) {
  // The shift binds tighter than the exclusive or, so it applies to x alone.
  return std::rotr(x, turns[0]) ^ std::rotr(x, turns[1]) ^ x >> turns[2];
}

// S is a template argument so that its round count can size the schedule at compile time.
template <const Shape& S, typename Word>
void transform(Sha2Context<Word>& context, const uint8_t* block) {
  SecretArray<Word, S.rounds> w;
  for (size_t t = 0; t < 16; ++t) w[t] = primitives::loadBig<Word>(block + t * sizeof(Word));
  // Reaches back 2, 7, 15 and 16 words, so the first 16 must be loaded and the rest filled in
  // ascending order.
  for (size_t t = 16; t < S.rounds; ++t) {
    w[t] = sigma(w[t - 2], S.sigma1) + w[t - 7] + sigma(w[t - 15], S.sigma0) + w[t - 16];
  }

  // Single words, which stay in registers, rather than an array that would need wiping.
  auto& state = context.state;
  Word a = state[0], b = state[1], c = state[2], d = state[3];
  Word e = state[4], f = state[5], g = state[6], h = state[7];
  for (size_t t = 0; t < S.rounds; ++t) {
    const Word choice = (e & f) ^ (~e & g);
    const Word majority = (a & b) ^ (a & c) ^ (b & c);
    // SHA-256 stops after 64 rounds and so leaves the last 16 constants unread.
    const Word t1 = h + sum(e, S.sum1) + choice + upperBits<Word>(kRoundConstants[t]) + w[t];
    h = g;
    g = f;
    f = e;
    // From h down to b each word takes its neighbour's old value, and e also gains t1. Assigning
    // in another order would spread a new value too early.
    e = d + t1;
    d = c;
    c = b;
    b = a;
    // a comes last because its own old value is still needed in the sum; majority was taken before
    // b and c moved.
    a = t1 + sum(a, S.sum0) + majority;
  }
  // The working words are added to the state they started from, which carries the result to the
  // next block.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

constexpr auto PAXE_SHA256_Transform = transform<kSha256Shape, uint32_t>;
constexpr auto PAXE_SHA512_Transform = transform<kSha512Shape, uint64_t>;

auto compressInto(Sha256Context& context) {
  return [&context](const uint8_t* block) { PAXE_SHA256_Transform(context, block); };
}

auto compressInto(Sha512Context& context) {
  return [&context](const uint8_t* block) { PAXE_SHA512_Transform(context, block); };
}

template <typename Word>
void start(Sha2Context<Word>& context, const std::array<uint64_t, 8>& constants) {
  // Also drops buffered bytes and the bit count of an earlier message.
  context = {};
  std::ranges::transform(constants, context.state.begin(), upperBits<Word>);
}

template <typename Word>
void finish(Sha2Context<Word>& context, uint8_t* digest, size_t size) {
  // The length field is 8 bytes for SHA-256 and 16 for the 64-bit variants. The count is a 64-bit
  // number at the end of the field, so in the longer one the first 8 bytes stay zero.
  std::array<uint8_t, 2 * sizeof(Word)> lengthField{};
  storeBig<uint64_t>(&lengthField[lengthField.size() - 8], context.buffer.bitCount());
  context.buffer.finish(lengthField, compressInto(context));
  // Writes 32 / 4 = 8 words for SHA-256, 48 / 8 = 6 for SHA-384 and 64 / 8 = 8 for SHA-512.
  for (size_t i = 0; i < size / sizeof(Word); ++i) {
    storeBig<Word>(digest + i * sizeof(Word), context.state[i]);
  }
}

}  // namespace

void PAXE_SHA256_Init(Sha256Context& context) { start(context, kStart); }
// Must be paired with the SHA-384 final, as the context does not record which variant it was
// started for.
void PAXE_SHA384_Init(Sha512Context& context) { start(context, kSha384Start); }
void PAXE_SHA512_Init(Sha512Context& context) { start(context, kStart); }

void PAXE_SHA256_Update(Sha256Context& context, ByteView data) {
  context.buffer.add(data, compressInto(context));
}

void PAXE_SHA512_Update(Sha512Context& context, ByteView data) {
  context.buffer.add(data, compressInto(context));
}

void PAXE_SHA256_Final(Sha256Context& context, uint8_t* digest) {
  finish(context, digest, kSha256Size);
}

void PAXE_SHA384_Final(Sha512Context& context, uint8_t* digest) {
  finish(context, digest, kSha384Size);
}

void PAXE_SHA512_Final(Sha512Context& context, uint8_t* digest) {
  finish(context, digest, kSha512Size);
}

}  // namespace crypto
