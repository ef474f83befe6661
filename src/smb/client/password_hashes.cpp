#include "smb/client/password_hashes.h"

#include <algorithm>
#include <string>

#include "primitives/secret_array.h"
#include "smb/client/unicode.h"
#include "smb/port/hash_primitives.h"
#include "smb/port/kernel.h"

namespace smb {
namespace {

using primitives::SecretArray;

constexpr size_t kShortKeySize = 7;
constexpr Conversion kForHashing = {.unterminated = true, .precompose = true};

// The key is spread over eight bytes, seven bits in each, with no parity. Under a password's bytes
// `out` is half of its LM hash.
void smb_des_encrypt_block(const uint8_t* shortKey, const Challenge& in,
                           std::span<uint8_t, sizeof(DesBlock)> out) {
  uint64_t bits = 0;
  for (size_t i = 0; i < kShortKeySize; ++i) bits = bits << 8 | shortKey[i];
  SecretArray<uint8_t, DesSchedule::kKeySize> key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(bits >> 7 * (key.size() - 1 - i) << 1);
  primitives::wipe(bits);
  smb_des_ecb(in, smb_des_key_sched(key), DesDirection::Encrypt, out);
}

// Encrypts `block` under each seven bytes of the secret, which is cut or filled with zeros to suit.
template <size_t KeyCount>
void encryptUnder(ByteView secret, const Challenge& block,
                  std::span<uint8_t, KeyCount * sizeof(DesBlock)> out) {
  SecretArray<uint8_t, KeyCount * kShortKeySize> keys;
  std::copy_n(secret.data(), std::min(secret.size(), keys.size()), keys.data());
  for (size_t i = 0; i < KeyCount; ++i) {
    const std::span<uint8_t, sizeof(DesBlock)> part(&out[i * sizeof(DesBlock)], sizeof(DesBlock));
    smb_des_encrypt_block(&keys[i * kShortKeySize], block, part);
  }
}

// Goes out on the wire.
Hash proofOf(const SecretHash& ntlmV2Hash, const Challenge& challenge, ByteView clientPart) {
  Bytes message(challenge.begin(), challenge.end());
  append(message, clientPart);
  Hash proof;
  std::ranges::copy(smb_compute_hmac_md5(ntlmV2Hash, message), proof.begin());
  return proof;
}

}  // namespace

SecretHash smb_compute_hmac_md5(ByteView key, ByteView data) {
  constexpr uint8_t kInnerPad = 0x36;
  constexpr uint8_t kOuterPad = 0x5C;
  const auto digestAfterKey = [&](uint8_t pad, ByteView bytes, SecretHash& digest) {
    SecretArray<uint8_t, Md5Context::kBlockSize> block;
    for (size_t i = 0; i < block.size(); ++i) block[i] = i < key.size() ? key[i] ^ pad : pad;
    Md5Context md5;
    smb_md_init(md5);
    smb_md5_update(md5, block);
    smb_md5_update(md5, bytes);
    smb_md5_final(md5, digest);
  };
  SecretHash inner;
  digestAfterKey(kInnerPad, data, inner);
  SecretHash result;
  digestAfterKey(kOuterPad, inner, result);
  return result;
}

std::optional<SecretHash> smb_make_nt_hash(std::string_view password) {
  const auto units = smb_utf8_to_ucs2_string<SecretBytes>(password, kForHashing);
  if (!units) return {};
  return md4(*units);
}

std::optional<SecretHash> smb_make_ntlmv2_hash(std::string_view domain, std::string_view user,
                                               std::string_view password) {
  const auto ntHash = smb_make_nt_hash(password);
  const auto identity = smb_utf8_to_ucs2_string(std::string(user).append(domain), kForHashing);
  if (!ntHash || !identity) return {};
  return smb_compute_hmac_md5(*ntHash, *identity);
}

Response smb_make_lm_response(std::string_view password, const Challenge& challenge) {
  constexpr Challenge kLmConstant = {'K', 'G', 'S', '!', '@', '#', '$', '%'};
  SecretHash lmHash;
  encryptUnder<2>(bytesOf(password), kLmConstant, lmHash);
  Response response;
  encryptUnder<3>(lmHash, challenge, response);
  return response;
}

Response smb_make_ntlm_response(const SecretHash& ntHash, const Challenge& challenge) {
  Response response;
  encryptUnder<3>(ntHash, challenge, response);
  return response;
}

Response smb_make_lmv2_response(const SecretHash& ntlmV2Hash, const Challenge& challenge,
                                const Challenge& nonce) {
  const Hash proof = proofOf(ntlmV2Hash, challenge, nonce);
  Response response;
  std::ranges::copy(nonce, std::ranges::copy(proof, response.begin()).out);
  return response;
}

Bytes smb_make_ntlmv2_blob(const Challenge& nonce, ByteView targetInformation) {
  constexpr std::array<uint8_t, 8> kVersions = {1, 1};
  constexpr std::array<uint8_t, 4> kReserved = {};
  Bytes blob(sizeof(Hash));
  append(blob, kVersions);
  appendLittle<uint64_t>(blob, smb_time_to_nt(smbp_nanotime()));
  append(blob, nonce);
  append(blob, kReserved);
  append(blob, targetInformation);
  append(blob, kReserved);
  return blob;
}

Hash smb_finish_ntlmv2_response(const SecretHash& ntlmV2Hash, Bytes& blob,
                                const Challenge& challenge) {
  const Hash proof = proofOf(ntlmV2Hash, challenge, ByteView(blob).subspan(sizeof(Hash)));
  std::ranges::copy(proof, blob.begin());
  return proof;
}

uint64_t smb_time_to_nt(platform::WallTime time, bool twoSeconds) {
  constexpr uint64_t kSecondsBefore1970 = 11644473600;
  constexpr uint64_t kUnitsPerSecond = 10000000;
  auto seconds =
      uint32_t(std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count());
  if (twoSeconds) seconds -= seconds % 2;
  return (seconds + kSecondsBefore1970) * kUnitsPerSecond;
}

}  // namespace smb
