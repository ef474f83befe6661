// The cipher slots of AES, DES and TDES: a chaining mode and a padding over input of any length.
//
// init:   takes a block of IV, or zeros without one. The 32-bit counter of CTR starts at the IV's
//         last four bytes for AES, and at zero for the others.
// update: writes whole blocks and keeps the rest. It can work in place while nothing is kept.
// finish: encrypting, takes any last input and pads it, in every mode. Decrypting, takes what
//         completes the last block and removes the padding; with PaddingId::None that block is
//         written, but its length is reported as zero.
#pragma once

#include "crypto/core/container.h"

namespace crypto {

// For the cipher that the container's id names.
void installBlockCipher(VaultworkContainer& container);

}  // namespace crypto
