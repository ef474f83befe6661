// The encodings of PKCS #1 (RFC 8017), all with SHA-1. `k` is the modulus length in bytes, from 64
// to kMaxModulusSize, and a block that is to be decoded has that length.
#pragma once

#include "crypto/core/bytes.h"
#include "crypto/core/error.h"

namespace crypto {

inline constexpr size_t kMaxModulusSize = 384;
using RsaBlock = Octets<kMaxModulusSize>;

// Any other value does nothing, and succeeds.
enum class Selector : uint32_t { Encode = 11111, Decode = 11112 };

// EME-PKCS1-v1_5 and EME-OAEP with an empty label: from a message to a block, or back.
// PAXE_ERR_TOO_LONG for a message that does not fit, PAXE_ERR_INVALID for a malformed block.
Error PAXE_PKCS1_EncryptionPad(RsaBlock& out, ByteView in, Selector selector, size_t k);
Error PAXE_PKCS1_OAEP(RsaBlock& out, ByteView in, Selector selector, size_t k);

// EMSA-PKCS1-v1_5 and EMSA-PSS: encode a digest of 20 bytes into `block`, or check `block` against
// it. A mismatch is PAXE_ERR_VERIFY; the first answers PAXE_ERR_INVALID when the padding is wrong.
// PSS signs with a salt of 20 bytes and accepts others.
Error PAXE_PKCS1_SignaturePad(RsaBlock& block, ByteView digest, Selector selector, size_t k);
Error PAXE_PKCS1_PSS(RsaBlock& block, ByteView digest, Selector selector, size_t modBits);

void PAXE_PKCS1_MGF1(std::span<uint8_t> mask, ByteView seed);

}  // namespace crypto
