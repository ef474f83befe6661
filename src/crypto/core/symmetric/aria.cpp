#include "crypto/core/symmetric/aria.h"

#include "crypto/core/symmetric/galois_field.h"

namespace crypto {
namespace {

// The power 247, then an affine map.
constexpr auto kSecondBox = tabulate([](uint8_t byte) {
  constexpr uint8_t kColumns[] = {0xac, 0xc5, 0x12, 0xcf, 0x5b, 0x5f, 0x85, 0xee};
  const uint8_t power = kAesField.power(byte, 247);
  uint8_t result = 0xe2;
  for (size_t bit = 0; bit < 8; ++bit) result ^= power >> bit & 1 ? kColumns[bit] : 0;
  return result;
});

constexpr ByteTable<uint8_t> kBoxes[] = {kAesBox, kSecondBox, kAesInverseBox,
                                         inverseOf(kSecondBox)};

// For each byte of the diffusion layer's result, the seven bytes that it is the sum of.
constexpr uint8_t kDiffusion[kAriaBlockSize][7] = {
    {3, 4, 6, 8, 9, 13, 14},   {2, 5, 7, 8, 9, 12, 15},  {1, 4, 6, 10, 11, 12, 15},
    {0, 5, 7, 10, 11, 13, 14}, {0, 2, 5, 8, 11, 14, 15}, {1, 3, 4, 9, 10, 14, 15},
    {0, 2, 7, 9, 10, 12, 13},  {1, 3, 6, 8, 11, 12, 13}, {0, 1, 4, 7, 10, 13, 15},
    {0, 1, 5, 6, 11, 12, 14},  {2, 3, 5, 6, 8, 13, 15},  {2, 3, 4, 7, 9, 12, 14},
    {1, 2, 6, 7, 9, 11, 12},   {0, 3, 6, 7, 8, 10, 13},  {0, 3, 4, 5, 9, 11, 14},
    {1, 2, 4, 5, 8, 10, 15}};

constexpr AriaBlock kKeyConstants[] = {{0x51, 0x7c, 0xc1, 0xb7, 0x27, 0x22, 0x0a, 0x94, 0xfe, 0x13,
                                        0xab, 0xe8, 0xfa, 0x9a, 0x6e, 0xe0},
                                       {0x6d, 0xb1, 0x4a, 0xcc, 0x9e, 0x21, 0xc8, 0x20, 0xff, 0x28,
                                        0xb1, 0xd5, 0xef, 0x5d, 0xe2, 0xb0},
                                       {0xdb, 0x92, 0x37, 0x1d, 0x21, 0x26, 0xe9, 0x70, 0x03, 0x24,
                                        0x97, 0x75, 0x04, 0xe8, 0xc9, 0x0e}};

// To the right, for each four round keys.
constexpr size_t kKeyRotations[] = {19, 31, 128 - 61, 128 - 31, 128 - 19};

// Each step works in blocks of its caller's, since under the key they are as good as it.
void add(AriaBlock& block, const AriaBlock& other) {
  xorBytes(block.data(), block.data(), other.data(), block.size());
}

void rotateRight(const AriaBlock& block, size_t bits, AriaBlock& result) {
  for (size_t i = 0; i < kAriaBlockSize; ++i) {
    const unsigned pair = block[i] << 8 | block[(i + 1) % kAriaBlockSize];
    result[(i + 1 + bits / 8) % kAriaBlockSize] = uint8_t(pair >> bits % 8);
  }
}

// Every other round takes the inverse boxes.
void substitute(AriaBlock& block, size_t round) {
  for (size_t i = 0; i < kAriaBlockSize; ++i) block[i] = kBoxes[(i + 2 * round) % 4][block[i]];
}

// In place, by way of `scratch`.
void diffuse(AriaBlock& block, AriaBlock& scratch) {
  scratch.fill(0);
  for (size_t i = 0; i < kAriaBlockSize; ++i) {
    for (const uint8_t source : kDiffusion[i]) scratch[i] ^= block[source];
  }
  block = scratch;
}

void runRound(AriaBlock& block, const AriaBlock& roundKey, size_t round, AriaBlock& scratch) {
  add(block, roundKey);
  substitute(block, round);
  diffuse(block, scratch);
}

}  // namespace

size_t PAXE_ARIA_SetEncryptKey(AriaKey& key, ByteView bytes) {
  const size_t sizeIndex = (bytes.size() - kAriaBlockSize) / 8;
  key.rounds = 12 + 2 * sizeIndex;

  // The key's right half, then W0 to W3: a Feistel network of three rounds; then a scratch block.
  SecretArray<AriaBlock, 6> chain;
  const std::span w = std::span(chain).subspan<1, 4>();
  AriaBlock& scratch = chain[5];
  std::ranges::copy(bytes.subspan(kAriaBlockSize), chain[0].begin());
  std::ranges::copy(bytes.first(kAriaBlockSize), w[0].begin());
  for (size_t i = 0; i < 3; ++i) {
    w[i + 1] = w[i];
    runRound(w[i + 1], kKeyConstants[(sizeIndex + i) % 3], i, scratch);
    add(w[i + 1], chain[i]);
  }

  for (size_t i = 0; i <= key.rounds; ++i) {
    rotateRight(w[(i + 1) % 4], kKeyRotations[i / 4], key.roundKeys[i]);
    add(key.roundKeys[i], w[i % 4]);
  }
  return key.rounds;
}

size_t PAXE_ARIA_SetDecryptKey(AriaKey& key, ByteView bytes) {
  const size_t rounds = PAXE_ARIA_SetEncryptKey(key, bytes);
  std::ranges::reverse(std::span(key.roundKeys).first(rounds + 1));
  SecretArray<AriaBlock, 1> scratch;
  for (size_t i = 1; i < rounds; ++i) diffuse(key.roundKeys[i], scratch[0]);
  return rounds;
}

void PAXE_ARIA_Crypt(const AriaKey& key, const uint8_t* in, uint8_t* out) {
  // The block, and a scratch block.
  SecretArray<AriaBlock, 2> blocks;
  AriaBlock& block = blocks[0];
  std::copy_n(in, kAriaBlockSize, block.begin());
  const size_t last = key.rounds - 1;
  for (size_t round = 0; round < last; ++round) {
    runRound(block, key.roundKeys[round], round, blocks[1]);
  }
  add(block, key.roundKeys[last]);
  substitute(block, last);
  xorBytes(out, block.data(), key.roundKeys[key.rounds].data(), kAriaBlockSize);
}

}  // namespace crypto
