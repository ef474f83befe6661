// The RC4 stream cipher.
#pragma once

#include "crypto/core/container.h"

namespace crypto {

struct Rc4Context {
  SecretArray<uint8_t, 256> permutation;
  uint8_t i = 0;
  uint8_t j = 0;
};

// `key` is not empty.
void PAXE_RC4_SetKey(Rc4Context& context, ByteView key);

// Encrypts and decrypts; each call goes on in the keystream. `output` may be the input.
void PAXE_RC4_Crypt(Rc4Context& context, ByteView input, uint8_t* output);

// Init takes a key of 1 to 32 bytes and ignores the rest. There is no finish.
void installRc4(VaultworkContainer& container);

}  // namespace crypto
