#include "crypto/core/symmetric/aes_cbc.h"

#include "platform/cpu.h"

namespace crypto {

void aesCbcDecrypt(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                   size_t blocks) {
  static AesCbcDecrypt* const kKernel = platform::cpuHasVaes()  ? aesCbcDecryptVaes
                                        : platform::cpuHasAes() ? aesCbcDecryptAesNi
                                                                : aesCbcDecryptPortable;
  kKernel(key, chain, in, out, blocks);
}

void aesCbcDecryptPortable(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                           size_t blocks) {
  for (; blocks > 0; --blocks, in += kAesBlockSize, out += kAesBlockSize) {
    PAXE_CBC_DecryptBlock(key, chain, in, out);
  }
}

}  // namespace crypto
