/*
 * Picks the AES-CBC decryption kernel for this processor and sends the calls of aesCbcDecrypt to
 * it. The choice is made on first use: a faster kernel is taken only if it reproduces the portable
 * one's text and final chain for all three key sizes. The result is held in function statics, so
 * later calls go straight through a pointer.
 */
#include "crypto/core/symmetric/aes_cbc.h"

#include <numeric>

namespace crypto {
namespace {

using platform::CpuFeature;

constexpr AesCbcKernel kPortable = {"portable", CpuFeature::None, aesCbcDecryptPortable};

constexpr AesCbcKernel kFaster[] = {
    {"vaes", CpuFeature::Vaes, aesCbcDecryptVaes},
    {"aesni", CpuFeature::Aes, aesCbcDecryptAesNi},
};

// Two groups of the widest kernel, one of the next and a single block; then a piece that starts
// from the chain that the first one left, and ends in single blocks.
constexpr size_t kKnownAnswerPieces[] = {41, 23};
constexpr size_t kKnownAnswerBlocks =
    std::reduce(std::begin(kKnownAnswerPieces), std::end(kKnownAnswerPieces));
using KnownAnswerText = std::array<uint8_t, kKnownAnswerBlocks * kAesBlockSize>;

constexpr AlgorithmId kKnownAnswerCiphers[] = {AlgorithmId::Aes128, AlgorithmId::Aes192,
                                               AlgorithmId::Aes256};

// Any bytes are a ciphertext; these differ from block to block.
constexpr KnownAnswerText knownAnswerCiphertext() {
  constexpr uint8_t kStep = 167;
  KnownAnswerText text{};
  // The block index keeps blocks apart where the multiples of the step repeat after 256 bytes:
  // byte 0 is 0, but byte 256 is 16.
  for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t(i * kStep + i / kAesBlockSize);
  return text;
}

bool decryptsAsPortable(const AesCbcKernel& kernel, AlgorithmId cipher) {
  std::array<uint8_t, kAesBlockSize * 2> keyBytes;
  // Counts from 0 to 31; the shorter keys are the first 16 or 24 of these bytes.
  std::iota(keyBytes.begin(), keyBytes.end(), uint8_t{0});
  BlockKey key;
  if (key.set(cipher, keyBytes.data(), Direction::Decrypt) != PAXE_OK) return false;

  static constexpr KnownAnswerText kCiphertext = knownAnswerCiphertext();
  Chain expectedChain, chain;
  std::iota(chain.value.begin(), chain.value.end(), uint8_t{kAesBlockSize});
  expectedChain.value = chain.value;
  KnownAnswerText expected, text = kCiphertext;
  // Calls the portable kernel directly, since aesCbcDecrypt would come back to the very choice
  // that this test is part of.
  aesCbcDecryptPortable(key, expectedChain, kCiphertext.data(), expected.data(),
                        kKnownAnswerBlocks);
  uint8_t* piece = text.data();
  for (const size_t blocks : kKnownAnswerPieces) {
    // The chain passes from the first piece to the second, so a kernel that saves the wrong last
    // block garbles the start of the second piece.
    kernel.decrypt(key, chain, piece, piece, blocks);
    piece += blocks * kAesBlockSize;
  }
  return text == expected && chain.value == expectedChain.value;
}

}  // namespace

// Bound at compile time, so code that runs during static initialization can already use both.
constinit const AesCbcKernel& kPortableAesCbcKernel = kPortable;
constinit const std::span<const AesCbcKernel> kFasterAesCbcKernels = kFaster;

bool agreesWithPortable(const AesCbcKernel& kernel) {
  return std::ranges::all_of(
      kKnownAnswerCiphers, [&](AlgorithmId cipher) { return decryptsAsPortable(kernel, cipher); });
}

const AesCbcKernel& chosenAesCbcKernel() {
  static const AesCbcKernel& kChosen =
      platform::chooseKernel(kFasterAesCbcKernels, kPortableAesCbcKernel, agreesWithPortable);
  return kChosen;
}

void aesCbcDecrypt(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                   size_t blocks) {
  static AesCbcDecrypt* const kDecrypt = chosenAesCbcKernel().decrypt;
  kDecrypt(key, chain, in, out, blocks);
}

void aesCbcDecryptPortable(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                           size_t blocks) {
  for (; blocks > 0; --blocks, in += kAesBlockSize, out += kAesBlockSize) {
    PAXE_CBC_DecryptBlock(key, chain, in, out);
  }
}

}  // namespace crypto
