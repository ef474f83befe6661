// What LM, NTLM and NTLMv2 make of a password (MS-NLMP, section 3.3). Nothing here changes the case
// of a text. Whatever needs a text as UCS-2 answers none when it is not UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "primitives/secret_array.h"
#include "smb/client/protocol.h"
#include "smb/port/bytes.h"
#include "smb/port/hash_primitives.h"

namespace smb {

using Hash = std::array<uint8_t, 16>;
using Response = std::array<uint8_t, 24>;

// A hash that is as good as the password that it was made of. Each is made where it is kept.
using SecretHash = SecretDigest;

// RFC 2104, except that a key is cut at 64 bytes instead of being hashed. Under a secret key the
// result is a secret too.
SecretHash smb_compute_hmac_md5(ByteView key, ByteView data);

std::optional<SecretHash> smb_make_nt_hash(std::string_view password);
std::optional<SecretHash> smb_make_ntlmv2_hash(std::string_view domain, std::string_view user,
                                               std::string_view password);

// Only the first 14 bytes of the password count.
Response smb_make_lm_response(std::string_view password, const Challenge& challenge);
Response smb_make_ntlm_response(const SecretHash& ntHash, const Challenge& challenge);
Response smb_make_lmv2_response(const SecretHash& ntlmV2Hash, const Challenge& challenge,
                                const Challenge& nonce);

// An NTLMv2 response of this moment, with zeros where its proof belongs.
Bytes smb_make_ntlmv2_blob(const Challenge& nonce, ByteView targetInformation);

// Puts the proof in, and returns it.
Hash smb_finish_ntlmv2_response(const SecretHash& ntlmV2Hash, Bytes& blob,
                                const Challenge& challenge);

// In units of 100 ns since 1601, rounded down to a whole second, or to an even one.
uint64_t smb_time_to_nt(platform::WallTime time, bool twoSeconds = false);

}  // namespace smb
