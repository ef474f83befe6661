/*
 * Produces random bytes by running AES over a stamp and a carried-over state block, and installs
 * this as a container's seed and generate slots. Each call draws a fresh AES key and stamp, while
 * the state block links one call to the next.
 */
#include "crypto/core/random.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/random.h"
#include "primitives/byte_order.h"

namespace crypto {
namespace {

template <typename Unit>
void storeTime(uint8_t* word, auto time) {
  const auto count = std::chrono::duration_cast<Unit>(time.time_since_epoch()).count();
  primitives::storeLittle<uint32_t>(word, uint32_t(count));
}

// What sets one call apart from the next: two clocks and two random words.
bool makeStamp(AesBlock& stamp) {
  storeTime<std::chrono::seconds>(&stamp[0], platform::wallTime());
  storeTime<std::chrono::milliseconds>(&stamp[4], platform::now());
  return platform::randomBytes(std::span(stamp).last<8>());
}

Error seed(VaultworkContainer* container, const uint8_t* bytes) {
  auto* state = contextOf<RandomState>(container);
  if (!state || !bytes) return PAXE_ERR_NULL;
  // Filling the optional keeps the next generate from drawing a start block of its own.
  std::copy_n(bytes, kAesBlockSize, state->emplace().begin());
  return PAXE_OK;
}

Error generate(VaultworkContainer* container, size_t bits, uint8_t* output) {
  auto* state = contextOf<RandomState>(container);
  if (!state || !output) return PAXE_ERR_NULL;
  return PAXE_RandomGenerate(*state, bits, output);
}

}  // namespace

Error PAXE_RandomGenerate(RandomState& state, size_t bits, uint8_t* output) {
  AesBlock keyBytes, stamp, start;
  // Drawn before the state changes, so a failure here leaves both state and output as they were.
  if (!platform::randomBytes(keyBytes) || !makeStamp(stamp)) return PAXE_ERR_FAILED;
  if (!state) {
    if (!platform::randomBytes(start)) return PAXE_ERR_FAILED;
    state = start;
  }

  AesKey key;
  PAXE_AES_SetDecryptKey(key, keyBytes);
  PAXE_AES_DecryptBlock(key, stamp.data(), stamp.data());

  uint8_t* v = state->data();
  AesBlock mixed, block;
  const size_t size = (bits + 7) / 8;
  for (size_t done = 0; done < size; done += kAesBlockSize) {
    // The output block is the decryption of stamp ^ v. That input, xored with the output, is
    // decrypted once more to give the v of the next block.
    xorBytes(mixed.data(), stamp.data(), v, kAesBlockSize);
    PAXE_AES_DecryptBlock(key, mixed.data(), block.data());
    xorBytes(mixed.data(), mixed.data(), block.data(), kAesBlockSize);
    PAXE_AES_DecryptBlock(key, mixed.data(), v);
    // The last block is cut to fit: 100 bits make 13 bytes.
    std::copy_n(block.begin(), std::min(kAesBlockSize, size - done), output + done);
  }
  xorBytes(v, v, mixed.data(), kAesBlockSize);
  return PAXE_OK;
}

void installRandom(VaultworkContainer& container) {
  container.context = RandomState();
  container.random = {seed, generate};
}

}  // namespace crypto
