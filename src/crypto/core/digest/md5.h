// MD5 in the shape of the core's other digests.
#pragma once

#include "crypto/core/bytes.h"
#include "primitives/md5.h"

namespace crypto {

using Md5Context = primitives::Md5;

inline void PAXE_MD5_Init(Md5Context& context) { context = {}; }
inline void PAXE_MD5_Update(Md5Context& context, ByteView data) { context.update(data); }
// Straight into `digest`, which may be a secret's, such as an HMAC's long key cut short.
inline void PAXE_MD5_Final(Md5Context& context, uint8_t* digest) {
  context.finish(std::span<uint8_t, Md5Context::kDigestSize>(digest, Md5Context::kDigestSize));
}

}  // namespace crypto
