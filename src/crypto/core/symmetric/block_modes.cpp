#include "crypto/core/symmetric/block_modes.h"

#include "primitives/byte_order.h"

namespace crypto {
namespace {

AesBlock copyOf(const BlockKey& key, const uint8_t* block) {
  AesBlock copy;
  std::copy_n(block, key.blockSize(), copy.begin());
  return copy;
}

void addKeystream(const BlockKey& key, const Chain& chain, const uint8_t* in, uint8_t* out) {
  AesBlock keystream;
  key.apply(chain.value.data(), keystream.data());
  xorBytes(out, in, keystream.data(), key.blockSize());
}

}  // namespace

void PAXE_ECB_EncryptBlock(const BlockKey& key, Chain&, const uint8_t* in, uint8_t* out) {
  key.apply(in, out);
}

void PAXE_ECB_DecryptBlock(const BlockKey& key, Chain&, const uint8_t* in, uint8_t* out) {
  key.apply(in, out);
}

void PAXE_CBC_EncryptBlock(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out) {
  xorBytes(out, in, chain.value.data(), key.blockSize());
  key.apply(out, out);
  chain.value = copyOf(key, out);
}

void PAXE_CBC_DecryptBlock(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out) {
  const AesBlock ciphertext = copyOf(key, in);
  key.apply(in, out);
  xorBytes(out, out, chain.value.data(), key.blockSize());
  chain.value = ciphertext;
}

void PAXE_CFB_EncryptBlock(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out) {
  addKeystream(key, chain, in, out);
  chain.value = copyOf(key, out);
}

void PAXE_CFB_DecryptBlock(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out) {
  const AesBlock ciphertext = copyOf(key, in);
  addKeystream(key, chain, in, out);
  chain.value = ciphertext;
}

void PAXE_OFB_Block(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out) {
  key.apply(chain.value.data(), chain.value.data());
  xorBytes(out, in, chain.value.data(), key.blockSize());
}

void PAXE_CTR_Block(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out) {
  uint8_t* counterField = &chain.value[key.blockSize() - sizeof chain.counter];
  primitives::storeBig<uint32_t>(counterField, chain.counter++);
  addKeystream(key, chain, in, out);
}

}  // namespace crypto
