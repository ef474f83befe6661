/*
 * Signs outgoing requests and checks their replies with MD5 over the key and the message. A logon
 * sets the circuit's key. smb_sign_request then gives a request that key and the number expected
 * in its replies, and smb_rq_verify works from what the request holds, not from the circuit's
 * current key.
 */
#include "smb/client/signing.h"

#include <algorithm>

#include "smb/port/hash_primitives.h"

namespace smb {
namespace {

using Signature = std::array<uint8_t, header::kSignatureSize>;

// What stands in a request that there is no key for yet.
constexpr std::string_view kDummySignature = "BSRSPLY ";

// Makes a new key object and leaves the old one unchanged, so requests signed earlier keep theirs
// for their replies.
void setKey(Circuit& circuit, const SecretHash& sessionKey, ByteView response)
    KF_REQUIRES(globalLock()) {
  if (!circuit.signs()) return;
  const auto key = std::make_shared<SecretBytes>();
  key->reserve(sessionKey.size() + response.size());
  append(*key, sessionKey);
  append(*key, response);
  circuit.signing = {key};
}

// The digest is that of the message with the sequence number in place of its signature. The first
// mbuf holds the whole header.
Signature signatureOf(const mbuf& message, ByteView key, uint32_t sequence) {
  Signature signature;
  // The number fills the eight bytes in little-endian order: 5 becomes 05 followed by seven zeros.
  primitives::storeLittle<uint64_t>(signature.data(), sequence);
  Md5Context md5;
  smb_md_init(md5);
  smb_md5_update(md5, key);
  smb_md5_update(md5, message.data.first(header::kSignature));
  smb_md5_update(md5, signature);
  smb_md5_update(md5, message.data.subspan(header::kSignature + signature.size()));
  for (const mbuf* next = &message; (next = mbuf_next_in_chain(*next));) {
    smb_md5_update(md5, next->data);
  }
  std::copy_n(smb_md5_final(md5).data(), signature.size(), signature.data());
  return signature;
}

}  // namespace

void smb_signing_key_v1(Circuit& circuit, const SecretHash& ntHash, ByteView response) {
  setKey(circuit, md4(ntHash), response);
}

void smb_signing_key_v2(Circuit& circuit, const SecretHash& ntlmV2Hash, const Hash& proof) {
  setKey(circuit, smb_compute_hmac_md5(ntlmV2Hash, proof), {});
}

void smb_signing_forget(Circuit& circuit) { circuit.signing = {}; }

void smb_sign_request(smb_rq& rq) {
  Signing& signing = rq.circuit->signing;
  // Numbers go in pairs: the first request after a new key gets 0 and its replies 1, the next 2
  // and 3. A session setup uses up a pair as well, though it gets only the dummy signature.
  const uint32_t sequence = signing.sequence++;
  rq.replySequence = signing.sequence++;
  rq.signingKey = rq.command == Command::SessionSetupAndX ? nullptr : signing.key;
  uint8_t* field = &rq.header[header::kSignature];
  if (rq.signingKey) {
    std::ranges::copy(signatureOf(*rq.message.head, *rq.signingKey, sequence), field);
  } else {
    std::ranges::copy(bytesOf(kDummySignature), field);
  }
}

Error smb_rq_verify(const smb_rq& rq) {
  if (!rq.signingKey || rq.circuit->has(circuit_flag::kAnonymous)) return Error::None;
  const mbuf& reply = *rq.reply.head;
  const Signature expected = signatureOf(reply, *rq.signingKey, rq.replySequence);
  const ByteView given = reply.data.subspan(header::kSignature, header::kSignatureSize);
  return std::ranges::equal(given, expected) ? Error::None : Error::Authentication;
}

}  // namespace smb
