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

// Fastest first; the portable kernel last.
extern const std::span<const AesCbcKernel> kAesCbcKernels;

// Whether `kernel` decrypts a fixed text as the portable kernel does, with each size of key, in
// place, in pieces that take every path through the widest kernel.
bool givesKnownAnswers(const AesCbcKernel& kernel);

// The first kernel that this processor runs and that gives the known answers, chosen once.
const AesCbcKernel& aesCbcKernel();

// With aesCbcKernel().
AesCbcDecrypt aesCbcDecrypt;

AesCbcDecrypt aesCbcDecryptPortable;
AesCbcDecrypt aesCbcDecryptAesNi;  // needs CpuFeature::Aes
AesCbcDecrypt aesCbcDecryptVaes;   // needs CpuFeature::Vaes

}  // namespace crypto
