#include "smb/client/ntlmssp.h"

#include <algorithm>

#include "primitives/byte_reader.h"
#include "smb/client/signing.h"
#include "smb/client/spnego.h"
#include "smb/port/debug_print.h"
#include "smb/port/port.h"

namespace smb {
namespace {

using primitives::ByteReader;

constexpr uint8_t kSignature[] = "NTLMSSP";

enum class MessageType : uint32_t { Negotiate = 1, Challenge, Authenticate };

constexpr size_t kNegotiateSize = 32;
constexpr size_t kAuthenticateHeaderSize = 64;

// A challenge has a target-information field only when its payload starts after it.
constexpr size_t kReservedSize = 8;
constexpr size_t kEndOfInformationField = 48;

namespace flag {
constexpr uint32_t kUnicode = 0x00000001;
constexpr uint32_t kOem = 0x00000002;
constexpr uint32_t kRequestTarget = 0x00000004;
constexpr uint32_t kSign = 0x00000010;
constexpr uint32_t kNtlm = 0x00000200;
constexpr uint32_t kAnonymous = 0x00000800;
constexpr uint32_t kAlwaysSign = 0x00008000;
constexpr uint32_t kExtendedSessionSecurity = 0x00080000;
constexpr uint32_t k128Bit = 0x20000000;
constexpr uint32_t kKeyExchange = 0x40000000;
constexpr uint32_t k56Bit = 0x80000000;
}  // namespace flag

enum class PairId : uint16_t { End = 0, Flags = 6 };
constexpr size_t kPairHeaderSize = 4;

// Says where in its message a part of the payload lies.
struct Field {
  explicit Field(ByteReader& in) : length(in.u16le()), allocated(in.u16le()), offset(in.u32le()) {}

  bool liesIn(ByteView message) const { return uint64_t{offset} + length <= message.size(); }
  ByteView in(ByteView message) const { return message.subspan(offset, length); }

  uint16_t length;
  uint16_t allocated;
  uint32_t offset;
};

void putField(Bytes& message, size_t length, size_t offset) {
  appendLittle<uint16_t>(message, uint16_t(length));
  appendLittle<uint16_t>(message, uint16_t(length));
  appendLittle<uint32_t>(message, uint32_t(offset));
}

Bytes beginMessage(MessageType type) {
  Bytes message(std::begin(kSignature), std::end(kSignature));
  appendLittle<uint32_t>(message, uint32_t(type));
  return message;
}

uint32_t charsetFlag(const Circuit& circuit) KF_REQUIRES(globalLock()) {
  return circuit.server.charset() == Charset::Unicode ? flag::kUnicode : flag::kOem;
}

uint32_t clientFlags(const Circuit& circuit) KF_REQUIRES(globalLock()) {
  uint32_t flags = flag::k56Bit | flag::k128Bit | flag::kNtlm | flag::kRequestTarget;
  // A server that was promised this would not accept plain LM and NTLM responses.
  if (!circuit.has(circuit_flag::kNtlmResponses)) flags |= flag::kExtendedSessionSecurity;
  if (circuit.signs()) flags |= flag::kAlwaysSign | flag::kSign;
  return flags | charsetFlag(circuit);
}

void CheckIfServerForcesAllAuthenticationToGuest(Circuit& circuit, ByteView information)
    KF_REQUIRES(globalLock()) {
  for (ByteReader pairs(information); pairs.remaining() >= kPairHeaderSize;) {
    const auto id = PairId(pairs.u16le());
    const uint16_t length = pairs.u16le();
    if (id == PairId::End) return;
    if (id == PairId::Flags) {
      if (length != sizeof(uint32_t) || pairs.remaining() < length + kPairHeaderSize) {
        return debugPrint("!ERROR! %s: kMsvAvFlags: Bad size AvLen = %d\n", __func__, length);
      }
      if (pairs.u32le() != 0) circuit.flags |= circuit_flag::kGuest;
      return;
    }
    pairs.skip(length);
  }
}

void takeServerDomain(Circuit& circuit, ByteView name, uint32_t serverFlags)
    KF_REQUIRES(globalLock()) {
  std::string& domain = circuit.credentials.domain;
  if (!domain.empty() || !circuit.has(circuit_flag::kTakeServerDomain)) return;
  domain = serverFlags & flag::kUnicode ? smb_ucs2_to_utf8_string(name, {}) : textIn(name);
  // The server's own name for it may be longer than a caller's can be.
  domain.resize(std::min(domain.size(), sizeof SessionSetupRecord::domain));
  debugPrint("%s: Using servers domain %s.\n", "parse_ntlmssp_negotiate_challenge", domain);
}

bool agreesOnCharset(const Circuit& circuit, uint32_t serverFlags) KF_REQUIRES(globalLock()) {
  if (serverFlags & charsetFlag(circuit)) return true;
  debugPrint(
      circuit.server.charset() == Charset::Unicode
          ? "!ERROR! %s: Virtual Circuit is doing unicode, but ntlmssp doesn't support it!\n"
          : "!ERROR! %s: Virtual Circuit is not doing unicode, but ntlmssp doesn't support OEM!\n",
      "parse_ntlmssp_negotiate_challenge");
  return false;
}

struct Responses {
  Bytes lm;
  Bytes nt;
};

Error respondWithNtlmV2(Circuit& circuit, ByteView targetInformation, Responses& responses)
    KF_REQUIRES(globalLock()) {
  const Credentials& credentials = circuit.credentials;
  const Challenge& challenge = circuit.server.challenge;
  Challenge nonce;
  if (const Error error = smbp_read_random(nonce); failed(error)) return error;
  const auto hash = smb_make_ntlmv2_hash(credentials.domain, credentials.ntlmV2UserName,
                                         smb_circuit_password(circuit));
  if (!hash) return Error::InvalidArgument;

  append(responses.lm, smb_make_lmv2_response(*hash, challenge, nonce));
  responses.nt = smb_make_ntlmv2_blob(nonce, targetInformation);
  smb_signing_key_v2(circuit, *hash, smb_finish_ntlmv2_response(*hash, responses.nt, challenge));
  return responses.nt.size() <= kMaxCount ? Error::None : Error::BadReply;
}

Error respondWithNtlm(Circuit& circuit, Responses& responses) KF_REQUIRES(globalLock()) {
  if (circuit.has(circuit_flag::kNtlmV2Required)) return Error::Authentication;
  const std::string_view password = smb_circuit_password(circuit);
  const auto hash = smb_make_nt_hash(password);
  if (!hash) return Error::InvalidArgument;

  if (!circuit.has(circuit_flag::kNoLmResponse)) {
    append(responses.lm, smb_make_lm_response(password, circuit.server.challenge));
  }
  append(responses.nt, smb_make_ntlm_response(*hash, circuit.server.challenge));
  smb_signing_key_v1(circuit, *hash);
  return Error::None;
}

Error respond(Circuit& circuit, ByteView targetInformation, Responses& responses)
    KF_REQUIRES(globalLock()) {
  if (circuit.has(circuit_flag::kAnonymous)) {
    responses.lm.push_back(0);
    return Error::None;
  }
  return circuit.has(circuit_flag::kNtlmResponses)
             ? respondWithNtlm(circuit, responses)
             : respondWithNtlmV2(circuit, targetInformation, responses);
}

std::optional<Bytes> nameOnWire(const Circuit& circuit, std::string_view name)
    KF_REQUIRES(globalLock()) {
  constexpr size_t kMostBytesPerByte = 2;
  Bytes bytes(kMostBytesPerByte * name.size());
  size_t size = 0;
  if (failed(smb_convert_to_wire(name, bytes, size, {}, circuit.server.charset()))) return {};
  bytes.resize(size);
  return bytes;
}

}  // namespace

Bytes create_ntlmssp_negotiate_message(const Circuit& circuit) {
  Bytes message = beginMessage(MessageType::Negotiate);
  appendLittle<uint32_t>(message, clientFlags(circuit));
  message.resize(kNegotiateSize);
  return initialToken(message);
}

Error parse_ntlmssp_negotiate_challenge(Circuit& circuit, ByteView token,
                                        Bytes& targetInformation) {
  const ByteView message = challengeIn(token).value_or(ByteView());
  ByteReader in(message);
  if (!std::ranges::equal(in.take(sizeof kSignature), kSignature)) {
    debugPrint("!ERROR! %s: The NTLMSSP_Signature messages is wrong!\n", __func__);
    return Error::BadReply;
  }
  const auto type = MessageType(in.u32le());
  const Field name(in);
  const uint32_t serverFlags = in.u32le();
  const ByteView challenge = in.take(sizeof(Challenge));
  if (in.failed() || type != MessageType::Challenge || !agreesOnCharset(circuit, serverFlags)) {
    return Error::BadReply;
  }
  if (name.length == 0 || name.offset == 0 || !name.liesIn(message)) {
    debugPrint("!ERROR! %s: Bad Domain offset/length: length = %d allocated = %d offset = %d\n",
               __func__, name.length, name.allocated, name.offset);
    return Error::BadReply;
  }
  if (serverFlags & flag::kKeyExchange) {
    debugPrint("!ERROR! %s: Key exchange not currently supported\n", __func__);
  }
  std::ranges::copy(challenge, circuit.server.challenge.begin());
  takeServerDomain(circuit, name.in(message), serverFlags);

  if (name.offset < kEndOfInformationField) return Error::None;
  in.skip(kReservedSize);
  const Field information(in);
  if (information.length == 0 || information.allocated == 0) return Error::None;
  if (!information.liesIn(message)) return Error::BadReply;
  append(targetInformation, information.in(message));
  CheckIfServerForcesAllAuthenticationToGuest(circuit, targetInformation);
  return Error::None;
}

Error create_ntlmssp_negotiate_auth(Circuit& circuit, ByteView targetInformation, Bytes& token) {
  const auto domain = nameOnWire(circuit, circuit.credentials.domain);
  const auto user = nameOnWire(circuit, circuit.credentials.userName);
  const auto workstation = nameOnWire(circuit, circuit.localName);
  if (!domain || !user || !workstation) return Error::InvalidArgument;
  Responses responses;
  if (const Error error = respond(circuit, targetInformation, responses); failed(error)) {
    return error;
  }

  // The fields of the responses come first, but their bytes last.
  Bytes payload;
  Bytes nameFields;
  const auto place = [&](Bytes& fields, const Bytes& part) {
    putField(fields, part.size(), kAuthenticateHeaderSize + payload.size());
    append(payload, part);
  };
  for (const Bytes* name : {&*domain, &*user, &*workstation}) place(nameFields, *name);
  const Bytes noSessionKey;
  place(nameFields, noSessionKey);

  Bytes message = beginMessage(MessageType::Authenticate);
  place(message, responses.lm);
  place(message, responses.nt);
  append(message, nameFields);
  const bool isAnonymous = circuit.has(circuit_flag::kAnonymous);
  appendLittle<uint32_t>(message, clientFlags(circuit) | (isAnonymous ? flag::kAnonymous : 0));
  append(message, payload);
  token = responseToken(message);
  return Error::None;
}

Error parse_ntlmssp_negotiate_auth_response(ByteView token) {
  // The state is optional, as is the whole token.
  const auto state = smb_spnego_read_state(token).value_or(NegotiationState::Completed);
  if (state == NegotiationState::Completed) return Error::None;
  debugPrint("!ERROR! %s: Expected complete, got gp->gss_major = %d\n", __func__, state);
  return Error::Authentication;
}

}  // namespace smb
