// MD5 in the shape of the core's other digests.
#pragma once

#include "crypto/core/bytes.h"
#include "primitives/md5.h"

namespace crypto {

using Md5Context = primitives::Md5;

inline void PAXE_MD5_Init(Md5Context& context) { context = {}; }
inline void PAXE_MD5_Update(Md5Context& context, ByteView data) { context.update(data); }
inline void PAXE_MD5_Final(Md5Context& context, uint8_t* digest) {
  std::ranges::copy(context.finish(), digest);
}

}  // namespace crypto
