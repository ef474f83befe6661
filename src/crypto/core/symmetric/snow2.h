// The SNOW 2.0 stream cipher. Keys, IVs and the keystream are big-endian words.
#pragma once

#include "crypto/core/container.h"

namespace crypto {

struct Snow2Context {
  SecretArray<uint32_t, 16> ring;    // the shift register, whose oldest cell is at `position`
  SecretArray<uint32_t, 2> machine;  // R1 and R2
  size_t position = 0;
};

// `key` is 16 or 32 bytes, `iv` 16.
void PAXE_SNOW2_Init(Snow2Context& context, ByteView key, const uint8_t* iv);

uint32_t PAXE_SNOW2_KeystreamWord(Snow2Context& context);
void PAXE_SNOW2_Keystream16(Snow2Context& context, std::span<uint32_t, 16> words);

// Init needs the IV and ignores mode and padding. Update takes whole words. There is no finish.
void installSnow2(VaultworkContainer& container);

}  // namespace crypto
