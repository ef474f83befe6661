// AES-CBC decryption of many blocks at once: every byte of an encrypted scan comes through here.
#pragma once

#include <span>
#include <string_view>

#include "crypto/core/symmetric/block_modes.h"
#include "platform/cpu.h"

namespace crypto {

// Does what `blocks` calls of PAXE_CBC_DecryptBlock would, with an AES key. `out` may be `in`.
using AesCbcDecrypt = void(const BlockKey& key, Chain& chain, const uint8_t* in, uint8_t* out,
                           size_t blocks);

struct AesCbcKernel {
  std::string_view name;
  platform::CpuFeature needs;
  AesCbcDecrypt* decrypt;
};

extern const AesCbcKernel& kPortableAesCbcKernel;
// Fastest first.
extern const std::span<const AesCbcKernel> kFasterAesCbcKernels;

// Whether `kernel` decrypts a fixed text as the portable kernel does, with each size of key, in
// place, in pieces that take every path through the widest kernel.
bool agreesWithPortable(const AesCbcKernel& kernel);

// The first faster kernel that this processor runs and that agrees with the portable one, else the
// portable one; chosen once.
const AesCbcKernel& chosenAesCbcKernel();

// Decrypts with the chosen kernel.
AesCbcDecrypt aesCbcDecrypt;

AesCbcDecrypt aesCbcDecryptPortable;
AesCbcDecrypt aesCbcDecryptAesNi;
AesCbcDecrypt aesCbcDecryptVaes;

}  // namespace crypto
