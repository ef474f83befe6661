// The chaining modes of NIST SP 800-38A, one block at a time. `out` may be `in`. Only ECB and CBC
// decrypt with a key that was set for decrypting.
#pragma once

#include "crypto/core/symmetric/block_key.h"

namespace crypto {

// What one block hands on to the next.
struct Chain {
  AesBlock value;        // DES uses the first half
  uint32_t counter = 0;  // CTR: takes the place of the value's last four bytes
};

using ModeStep = void(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out);

ModeStep PAXE_ECB_EncryptBlock;
ModeStep PAXE_ECB_DecryptBlock;
ModeStep PAXE_CBC_EncryptBlock;
ModeStep PAXE_CBC_DecryptBlock;
ModeStep PAXE_CFB_EncryptBlock;
ModeStep PAXE_CFB_DecryptBlock;
ModeStep PAXE_OFB_Block;
ModeStep PAXE_CTR_Block;

}  // namespace crypto
