/*
 * Signs outgoing messages with HMAC-MD5 and reads the error that a server reports in the TSIG
 * record of its reply. Signing takes the time once, hashes the message together with the
 * signature's parameters, and puts those parameters and the digest into a record at the end.
 * putAlgorithmAndTime writes the shared fields for both, so the two cannot disagree. The message
 * must be complete before it is signed, because a later change would no longer match the digest.
 */
#include "mdns/unicast/tsig.h"

#include "mdns/core/message_io.h"
#include "mdns/log.h"
#include "mdns/wall_clock.h"
#include "mdns/wire/message_writer.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

using primitives::Md5;

constexpr DomainName kAlgorithm = nameFromLabels({"hmac-md5", "sig-alg", "reg", "int"});
constexpr uint16_t kFudgeSeconds = 300;
// Six bytes of time and two of fudge, as putAlgorithmAndTime writes them.
constexpr size_t kTimeAndFudgeSize = 8;
constexpr uint16_t kNoOtherData = 0;
constexpr uint32_t kTtl = 0;

// For two names and the fields between them.
using Scratch = std::array<uint8_t, 2 * kMaxNameLength>;

struct ErrorRule {
  uint16_t error;
  const char* text;
  Status status;
};

constexpr ErrorRule kErrorRules[] = {
    {16, "bad signature", StatusBadSignature},
    {17, "bad key", StatusBadKey},
    {18, "bad time", StatusBadTime},
};

void putAlgorithmAndTime(WireWriter& out, uint32_t time) {
  constexpr uint16_t kUpperTimeBits = 0;
  out.bytes(NameView(kAlgorithm).wire());
  out.u16(kUpperTimeBits);
  out.u32(time);
  out.u16(kFudgeSeconds);
}

// The key name is hashed in lower case and uncompressed, so that both ends get the same bytes. The
// inner hash covers the message and the parameters, and the outer one covers the inner digest,
// each after its own pad.
Md5::Digest macOf(Bytes message, const CredentialEntry& credentials, uint32_t time,
                  uint16_t error) {
  Scratch scratch;
  WireWriter variables(scratch);
  putDomainNameAsLabels(variables, inLowerCase(credentials.keyName), Compression::Off);
  variables.u16(kClassAny);
  variables.u32(kTtl);
  putAlgorithmAndTime(variables, time);
  variables.u16(error);
  variables.u16(kNoOtherData);

  const Md5::Digest inner =
      Md5().update(credentials.innerPad).update(message).update(variables.written()).finish();
  return Md5().update(credentials.outerPad).update(inner).finish();
}

// Zero also when the data is malformed.
uint16_t errorFieldOf(Bytes data) {
  const NameView algorithm(data);
  if (!algorithm.isValid()) return 0;
  // With the algorithm name used here, which takes 26 bytes, the MAC size is at offset 34, a
  // 16-byte MAC at 36, the ID at 52 and the error at 54.
  primitives::ByteReader reader(data);
  reader.skip(algorithm.length() + kTimeAndFudgeSize);
  const size_t macSize = reader.u16();
  reader.skip(macSize + sizeof(MessageHeader::id));
  return reader.u16();
}

}  // namespace

bool DNSDigest_SignMessage(DNSMessage& message, const CredentialEntry& credentials,
                           uint16_t error) {
  const int32_t time = mDNSPlatformUTC();
  if (time == -1) {
    logError("ERROR: DNSDigest_SignMessage - mDNSPlatformUTC returned bad time -1");
    return false;
  }
  // The digest does not cover the record that carries it, so it is computed before that record is
  // added.
  const Md5::Digest mac = macOf(message.wire(), credentials, uint32_t(time), error);

  Scratch scratch;
  WireWriter data(scratch);
  putAlgorithmAndTime(data, uint32_t(time));
  data.u16(Md5::kDigestSize);
  data.bytes(mac);
  data.u16(message.header.id);
  data.u16(error);
  data.u16(kNoOtherData);

  message.isSigned = putAdditional(message, copyOf(credentials.keyName), DnsType::TSIG, kClassAny,
                                   kTtl, DataStore(scratch).first(data.size()));
  if (!message.isSigned) logError("ERROR: DNSDigest_SignMessage - could not put TSIG");
  return message.isSigned;
}

Status CheckTSIGError(mDNS& m, const ReceivedMessage& reply, NameView name) {
  uint16_t error = 0;
  readSection(m, reply, Section::Additionals, InterfaceId::Any, [&](const ResourceRecord& rr) {
    if (rr.rrtype == DnsType::TSIG) error = errorFieldOf(rr.data());
    return rr.rrtype != DnsType::TSIG;
  });
  // A reply without a TSIG record gives the same result as one whose record reports no error.
  // signatureErrorOr then falls back on its own text.
  if (error == 0) return StatusOk;
  for (const ErrorRule& rule : kErrorRules) {
    if (rule.error != error) continue;
    logError("%##s: %s", name, rule.text);
    return rule.status;
  }
  logError("%##s: unknown tsig error %d", name, error);
  return StatusUnknown;
}

}  // namespace mdns
