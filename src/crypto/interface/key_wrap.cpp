#include "crypto/interface/key_wrap.h"

#include <cstring>

namespace crypto {
namespace {

constexpr size_t kPasses = 6;
constexpr uint8_t kDefaultIntegrity[kWrapUnit] = {0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6, 0xa6};

int setKey(ByteView bytes, AesKey& key, void (*expand)(AesKey&, ByteView)) {
  if (isMissing(bytes)) return kWrapBadArgument;
  if (bytes.size() != 16 && bytes.size() != 24 && bytes.size() != 32) return kWrapBadKeySize;
  expand(key, bytes);
  return 0;
}

// Runs the cipher over the first half of `block` and the unit that is due at this step.
void mixUnit(const AesKey& key, auto cipher, AesBlock& block, std::span<uint8_t> units,
             size_t step) {
  uint8_t* unit = &units[step * kWrapUnit % units.size()];
  std::copy_n(unit, kWrapUnit, &block[kWrapUnit]);
  cipher(block.data(), block.data(), key);
  std::copy_n(&block[kWrapUnit], kWrapUnit, unit);
}

}  // namespace

int KMM_AES_SetEncryptKey(ByteView bytes, AesKey& key) {
  return setKey(bytes, key, PAXE_AES_SetEncryptKey);
}

int KMM_AES_SetDecryptKey(ByteView bytes, AesKey& key) {
  return setKey(bytes, key, PAXE_AES_SetDecryptKey);
}

void KMM_AES_WipeKey(AesKey& key) { KMM_WipeBuffer(key.words.data(), sizeof key.words); }

int KMM_AES_KeyWrap(const AesKey& key, const uint8_t* integrity, uint8_t* output, ByteView input) {
  if (input.empty() || input.size() % kWrapUnit != 0) return kWrapBadArgument;
  const std::span units(output + kWrapUnit, input.size());
  std::memmove(units.data(), input.data(), units.size());

  AesBlock block;
  std::copy_n(integrity ? integrity : kDefaultIntegrity, kWrapUnit, block.begin());
  for (size_t step = 0; step < kPasses * units.size() / kWrapUnit; ++step) {
    mixUnit(key, KMM_AES_EncryptBlock, block, units, step);
    block[kWrapUnit - 1] ^= uint8_t(step + 1);
  }
  std::copy_n(block.begin(), kWrapUnit, output);
  return int(units.size() + kWrapUnit);
}

int KMM_AES_KeyUnwrap(const AesKey& key, const uint8_t* integrity, uint8_t* output,
                      ByteView input) {
  if (input.size() <= kWrapUnit || input.size() % kWrapUnit != 0) return kWrapBadArgument;
  AesBlock block;
  std::copy_n(input.begin(), kWrapUnit, block.begin());
  const std::span units(output, input.size() - kWrapUnit);
  std::memmove(units.data(), &input[kWrapUnit], units.size());

  for (size_t step = kPasses * units.size() / kWrapUnit; step-- > 0;) {
    block[kWrapUnit - 1] ^= uint8_t(step + 1);
    mixUnit(key, KMM_AES_DecryptBlock, block, units, step);
  }
  if (KMM_CompareBytes(block.data(), integrity ? integrity : kDefaultIntegrity, kWrapUnit) != 0) {
    KMM_WipeBuffer(units.data(), units.size());
    return kWrapNotIntact;
  }
  return int(units.size());
}

int KMM_CompareBytes(const uint8_t* a, const uint8_t* b, size_t count) {
  return std::clamp(std::memcmp(a, b, count), -1, 1);
}

void KMM_WipeBuffer(void* buffer, size_t size) {
  // The first pass is the one that no optimiser may drop.
  primitives::wipe(buffer, size);
  std::memset(buffer, kWipePattern, size);
}

}  // namespace crypto
