// The core's random numbers: a block generator on AES, keyed and stirred by the system's source.
#pragma once

#include <optional>

#include "crypto/core/container.h"
#include "crypto/core/symmetric/aes.h"

namespace crypto {

// Carries over from call to call. An empty one is drawn from the system when it is first used.
using RandomState = std::optional<AesBlock>;

// Writes `bits` rounded up to whole bytes. PAXE_ERR_FAILED when the system's source fails.
Error PAXE_RandomGenerate(RandomState& state, size_t bits, uint8_t* output);

void installRandom(VaultworkContainer& container);

}  // namespace crypto
