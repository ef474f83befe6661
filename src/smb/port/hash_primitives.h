// What password hashes and signatures are made of: DES (FIPS 46-3), MD4 (RFC 1320) and MD5 (RFC
// 1321).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "primitives/block_buffer.h"
#include "primitives/des.h"
#include "primitives/md5.h"
#include "primitives/secret_array.h"
#include "smb/port/bytes.h"

namespace smb {

using DesSchedule = primitives::Des;
using DesBlock = std::array<uint8_t, DesSchedule::kBlockSize>;

enum class DesDirection { Decrypt, Encrypt };

// Under a password, what these make is as good as it: each writes into the caller's block, which
// may be a secret's.
inline DesSchedule smb_des_key_sched(std::span<const uint8_t, DesSchedule::kKeySize> key) {
  return DesSchedule(key);
}
void smb_des_ecb(std::span<const uint8_t, DesSchedule::kBlockSize> block,
                 const DesSchedule& schedule, DesDirection direction,
                 std::span<uint8_t, DesSchedule::kBlockSize> out);

using Digest = std::array<uint8_t, 16>;
// A digest of a password, or of what is as good as one.
using SecretDigest = primitives::SecretArray<uint8_t, std::tuple_size_v<Digest>>;

// A digest runs from its init to its final, which leaves nothing of the message in the context.
struct Md4Context {
  primitives::SecretArray<uint32_t, 4> state;
  primitives::BlockBuffer<64> buffer;
};

void smb_md_init(Md4Context& context);
void smb_md4_update(Md4Context& context, ByteView bytes);
SecretDigest smb_md4_final(Md4Context& context);

using Md5Context = primitives::Md5;

inline void smb_md_init(Md5Context& context) { context = {}; }
inline void smb_md5_update(Md5Context& context, ByteView bytes) { context.update(bytes); }
inline Digest smb_md5_final(Md5Context& context) { return context.finish(); }
inline void smb_md5_final(Md5Context& context, SecretDigest& digest) { context.finish(digest); }

// Of a whole message. MD4 here only ever digests a password or a hash of one.
SecretDigest md4(ByteView message);

}  // namespace smb
