// AES-CBC decryption of many blocks at once: every byte of an encrypted scan comes through here.
#pragma once

#include "crypto/core/symmetric/block_modes.h"

namespace crypto {

// Does what `blocks` calls of PAXE_CBC_DecryptBlock would, with an AES key. `out` may be `in`.
using AesCbcDecrypt = void(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                           size_t blocks);

// With the fastest kernel that the processor can run.
AesCbcDecrypt aesCbcDecrypt;

AesCbcDecrypt aesCbcDecryptPortable;
AesCbcDecrypt aesCbcDecryptAesNi;  // needs platform::cpuHasAes()
AesCbcDecrypt aesCbcDecryptVaes;   // needs platform::cpuHasVaes()

}  // namespace crypto
