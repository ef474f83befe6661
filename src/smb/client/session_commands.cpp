/*
 * Opens and closes the session of a circuit over SMB1, one request at a time on its I/O thread.
 * Negotiation fills circuit.server from the reply and then works on it in a fixed order: header
 * flags, challenge or security offer, limits, and last the character set. The logon reads those
 * results, so it must come after. Without extended security it builds its request here from the
 * password, and makes the signing key on the way. Logging off depends on the user id that a logon
 * left in the circuit.
 */
#include "smb/client/session_commands.h"

#include <algorithm>

#include "primitives/scope_exit.h"
#include "smb/client/extended_security.h"
#include "smb/client/session_setup.h"
#include "smb/client/signing.h"
#include "smb/client/wire_text.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

// The literal's closing zero belongs to the message: a format byte, ten characters and the zero
// make 12 bytes.
constexpr uint8_t kDialects[] = "\x02NT LM 0.12";
// In 16-bit words: 2 bytes of dialect index, 21 of facts that are kept or dropped, 10 of time and
// zone, and 1 of challenge length make 34.
constexpr uint8_t kNegotiateReplyWords = 17;
constexpr uint8_t kSetupReplyWords = 3;

// For the server's MaxBufferSize.
constexpr uint32_t kDefaultBuffer = 1024;
constexpr uint32_t kSmallBuffer = 4096;
constexpr uint32_t kLargestBuffer = 64560;

// Payloads, and what the messages around them take.
constexpr size_t kLargePayload = 0xF000;
constexpr size_t kUnixPayload = 0x1F800;
constexpr size_t kReadAndXOverhead = 62;
constexpr size_t kWriteAndXOverhead = 64;
constexpr size_t kCoreOverhead = 48;
constexpr size_t kTransportOverhead = 1024;

bool isIoThread(const Circuit& circuit, const Context& context, const char* function) {
  if (&context == &circuit.io.context) return true;
  debugPrint("!ERROR! %s: wrong function called(%s)\n", function, "smb_smb_nomux");
  return false;
}

size_t largePayload(const ServerFacts& server) {
  const bool takesMore = server.can(capability::kUnix) && server.maxBuffer > kLargePayload;
  return takesMore ? kUnixPayload : kLargePayload;
}

size_t smb_circuit_read_limit(const Circuit& circuit) KF_REQUIRES(globalLock()) {
  const ServerFacts& server = circuit.server;
  if (server.can(capability::kLargeRead)) return largePayload(server);
  // This cannot wrap, because deriveLimits has refused buffers of up to 312 bytes before it calls
  // this. With a buffer of 4356 bytes and large files, 4294 are left for data.
  return server.maxBuffer -
         (server.can(capability::kLargeFiles) ? kReadAndXOverhead : kCoreOverhead);
}

size_t smb_circuit_write_limit(const Circuit& circuit) KF_REQUIRES(globalLock()) {
  const ServerFacts& server = circuit.server;
  // Where the circuit signs, large writes are passed over unless the server has the Unix
  // extensions: a buffer of 16644 bytes then gives 16580, not 61440.
  if (circuit.signs() && !server.can(capability::kUnix)) {
    return server.maxBuffer - kWriteAndXOverhead;
  }
  if (server.can(capability::kLargeWrite)) return largePayload(server);
  return server.maxBuffer -
         (server.can(capability::kLargeFiles) ? kWriteAndXOverhead : kCoreOverhead);
}

// Reads the words that lie between the dialect and the length of the challenge.
void readServerFacts(Circuit& circuit, md_chain& reply) KF_REQUIRES(globalLock()) {
  constexpr size_t kTimeAndZoneSize = 10;
  ServerFacts& server = circuit.server;
  // The byte is merged in unchanged, so circuit flags such as kUserLevel must have the bit values
  // of the wire's security mode.
  circuit.flags |= md_get_u8(reply);
  server.maxOutstanding = md_get_u16le(reply);
  md_get_u16le(reply);  // MaxNumberVcs
  server.maxBuffer = md_get_u32le(reply);
  md_get_u32le(reply);  // MaxRawSize
  server.sessionKey = md_get_u32le(reply);
  server.capabilities = md_get_u32le(reply);
  skipBytes(reply, kTimeAndZoneSize);
}

// Must run before readChallengeAndOffer, which decides by the extended security bit that may be
// cleared here. maxBuffer is still as the server sent it, so 0 counts as small.
void deriveFlags(Circuit& circuit) KF_REQUIRES(globalLock()) {
  using namespace capability;
  const ServerFacts& server = circuit.server;
  if (circuit.has(circuit_flag::kSignaturesRequired)) circuit.headerFlags2 |= flags2::kSignatures;
  if (!server.can(kNtStatus)) circuit.headerFlags2 &= ~flags2::kNtStatus;
  if (!server.can(kExtendedSecurity)) circuit.headerFlags2 &= ~flags2::kExtendedSecurity;
  if (server.can(kNtSmbs) && server.can(kLargeRead) && !server.can(kLargeWrite | kUnix)) {
    circuit.flags |= circuit_flag::kLargeReadsOnly;
  }
  if (server.maxBuffer < kSmallBuffer && !server.can(kNtSmbs)) {
    circuit.flags |= circuit_flag::kSmallServer;
  }
}

Error readChallengeAndOffer(Circuit& circuit, md_chain& reply, const Context* caller)
    KF_REQUIRES(globalLock()) {
  const size_t challengeLength = md_get_u8(reply);
  size_t byteCount = md_get_u16le(reply);
  if (failed(reply.error)) return reply.error;
  if (challengeLength > byteCount) return Error::BadReply;
  if (challengeLength <= sizeof(Challenge) && circuit.has(circuit_flag::kEncryptedPasswords)) {
    if (failed(md_get_mem(reply, std::span(circuit.server.challenge).first(challengeLength)))) {
      return reply.error;
    }
    byteCount -= challengeLength;
  }
  if (!(circuit.headerFlags2 & flags2::kExtendedSecurity)) return Error::None;
  Bytes blob(byteCount);
  if (failed(md_get_mem(reply, blob))) blob.clear();
  return smb_gss_take_server_blob(circuit, caller, blob);
}

Error deriveLimits(Circuit& circuit) KF_REQUIRES(globalLock()) {
  uint32_t& maxBuffer = circuit.server.maxBuffer;
  // Changes the circuit's own field, since the limit functions below read it there: 0 becomes
  // 1024, and 65535 becomes 64560. The cap also lets beginSessionSetup send the value in 16 bits.
  maxBuffer = maxBuffer == 0 ? kDefaultBuffer : std::min(maxBuffer, kLargestBuffer);
  if (maxBuffer <= kSessionSetupOverhead) return Error::BadReply;

  // The server may have hung up right behind its reply.
  if (!circuit.transport) return Error::NotConnected;
  const size_t sendSize = circuit.transport->sendBufferSize;
  const size_t receiveSize = circuit.transport->receiveBufferSize;
  // Data has to fit the server's limit as well as the transport's buffer with 1024 bytes to spare:
  // a buffer of 65536 brings a limit of 129024 down to 64512.
  circuit.readMax = std::min(smb_circuit_read_limit(circuit), receiveSize - kTransportOverhead);
  circuit.writeMax = std::min(smb_circuit_write_limit(circuit), sendSize - kTransportOverhead);
  circuit.transmitMax = std::min<size_t>(maxBuffer, sendSize);
  return Error::None;
}

// The requests that a reconnect holds back have their texts in the old character set.
Error compareCapabilities(uint32_t before, uint32_t now) {
  if (before == now) return Error::None;
  debugPrint("%s: Reconnecting with different sv_caps %x != %x\n", "smb_smb_negotiate", before,
             now);
  // The exclusive or leaves just the bits that changed. A change in the others is logged and
  // accepted.
  if (!((before ^ now) & capability::kUnicode)) return Error::None;
  debugPrint("!ERROR! %s: Server changed encoding on us during reconnect: abort reconnect\n",
             "smb_smb_negotiate");
  return Error::NotSupported;
}

void useCharset(Circuit& circuit, Charset charset) KF_REQUIRES(globalLock()) {
  circuit.headerFlags2 &= ~flags2::kUnicode;
  if (charset == Charset::Unicode) circuit.headerFlags2 |= flags2::kUnicode;
}

// The first may be the password itself.
struct Passwords {
  SecretBytes caseInsensitive;
  SecretBytes caseSensitive;
};

// There are three cases. With share-level security the logon carries a single zero byte, as the
// password goes with the tree connect. A plain password goes alone and without a terminator.
// Otherwise there are two responses to the challenge.
Error makePasswords(Circuit& circuit, Passwords& passwords) KF_REQUIRES(globalLock()) {
  const std::string_view password = smb_circuit_password(circuit);
  const Challenge& challenge = circuit.server.challenge;
  if (!circuit.has(circuit_flag::kUserLevel)) {
    passwords.caseInsensitive.push_back(0);
  } else if (!circuit.has(circuit_flag::kEncryptedPasswords)) {
    useCharset(circuit, Charset::Oem);
    append(passwords.caseInsensitive, bytesOf(password));
  } else {
    const auto hash = smb_make_nt_hash(password);
    if (!hash) return Error::InvalidArgument;
    const bool sendsLm = !circuit.has(circuit_flag::kNoLmResponse);
    append(passwords.caseInsensitive,
           sendsLm ? smb_make_lm_response(password, challenge) : Response{});
    append(passwords.caseSensitive, smb_make_ntlm_response(*hash, challenge));
    // Needs the response that was just added, which becomes part of the key, and so has to come
    // before an anonymous logon empties both passwords.
    smb_signing_key_v1(circuit, *hash, passwords.caseSensitive);
  }
  if (circuit.has(circuit_flag::kAnonymous)) passwords = {};
  return Error::None;
}

Error buildPlainSetup(smb_rq& rq, Circuit& circuit) KF_REQUIRES(globalLock()) {
  Passwords passwords;
  // Comes first because it may switch the character set, which the names below have to follow.
  if (const Error error = makePasswords(circuit, passwords); failed(error)) return error;
  if (const Error error = beginSessionSetup(rq, circuit); failed(error)) return error;
  // The lengths stand in the middle of the words: 14 bytes from beginSessionSetup, 4 here and 8
  // from putCapabilities make 13 words.
  mb_add_u16le(rq.message, uint16_t(passwords.caseInsensitive.size()));
  mb_add_u16le(rq.message, uint16_t(passwords.caseSensitive.size()));
  putCapabilities(rq);
  mb_put_mem(rq.message, passwords.caseInsensitive);
  mb_put_mem(rq.message, passwords.caseSensitive);
  for (const std::string* name : {&circuit.credentials.userName, &circuit.credentials.domain}) {
    if (const Error error = smb_put_dstring(rq.message, circuit.charset(), *name); failed(error)) {
      return error;
    }
  }
  putClientNames(rq);
  return Error::None;
}

Error readPlainSetupReply(Circuit& circuit, md_chain& reply) KF_REQUIRES(globalLock()) {
  if (md_get_u8(reply) != kSetupReplyWords) return Error::BadReply;
  skipBytes(reply, kNoAndX.size());
  const uint16_t action = md_get_u16le(reply);
  size_t byteCount = md_get_u16le(reply);
  if (failed(reply.error)) return reply.error;
  if (circuit.charset() == Charset::Unicode && byteCount > 0) {
    // The 32-byte header, the word count, three words and the byte count end at offset 41, so one
    // byte of padding brings the names to an even offset.
    skipBytes(reply, 1);
    --byteCount;
  }
  smb_take_server_names(circuit, reply, byteCount);
  if (circuit.has(circuit_flag::kUserLevel) && (action & kLoggedOnAsGuest) &&
      !circuit.has(circuit_flag::kGuest)) {
    debugPrint("%s: Got guess access, but wanted real access.\n", "smb_smb_ssnsetup");
    circuit.flags |= circuit_flag::kGuest;
  }
  return Error::None;
}

Error logOnWithoutExtendedSecurity(Circuit& circuit) KF_REQUIRES(globalLock()) {
  // A failure before the reply is accepted leaves the circuit without a user id, and
  // smb_smb_ssnclose then has nothing to do.
  circuit.userId = kNoId;
  // This path has no NTLMv2 response to offer, so it stops before the password is used.
  if (circuit.has(circuit_flag::kNtlmV2Required)) {
    debugPrint("!ERROR! %s: NTLMv2 security required!\n", "smb_smb_ssnsetup");
    return Error::Authentication;
  }
  // A plain password takes the whole exchange out of Unicode.
  const primitives::ScopeExit restore(
      [&]() KF_REQUIRES(globalLock()) { useCharset(circuit, circuit.server.charset()); });
  smb_rq rq;
  if (const Error error = buildPlainSetup(rq, circuit); failed(error)) return error;
  const Error error = smb_rq_run(rq);
  if (rq.replyHeader.dosError == kDosAccessDenied) return Error::Authentication;
  if (failed(error) && rq.replyHeader.dosError != kDosMoreData) return error;
  // The names in the reply are read while a plain password's character set still applies, as the
  // restore runs on return.
  circuit.userId = rq.replyHeader.userId;
  return readPlainSetupReply(circuit, rq.reply);
}

}  // namespace

Error smb_smb_negotiate(Circuit& circuit, const Context& context, const Context* caller) {
  if (!isIoThread(circuit, context, __func__)) return Error::InvalidArgument;
  // Saved now, because readServerFacts overwrites them.
  const uint32_t capabilitiesBefore = circuit.server.capabilities;
  // Offered anew each time. deriveFlags takes it back if the server lacks it.
  circuit.headerFlags2 |= flags2::kNtStatus;
  smb_rq rq;
  if (const Error error = smb_rq_setup(rq, circuit, Command::Negotiate, context); failed(error)) {
    return error;
  }
  putNoWords(rq);
  smb_rq_bbegin(rq);
  mb_put_mem(rq.message, kDialects);
  smb_rq_bend(rq);
  if (const Error error = runExpecting(rq, kNegotiateReplyWords); failed(error)) return error;

  if (const uint16_t dialect = md_get_u16le(rq.reply); dialect != 0) {
    debugPrint("!ERROR! %s: Bad dialect (%d, %d)\n", __func__, dialect, kNegotiateReplyWords);
    return Error::NotSupported;
  }
  readServerFacts(circuit, rq.reply);
  if (failed(rq.reply.error)) return rq.reply.error;
  deriveFlags(circuit);
  Error error = readChallengeAndOffer(circuit, rq.reply, caller);
  if (!failed(error)) error = deriveLimits(circuit);
  if (!failed(error) && circuit.io.reconnecting) {
    error = compareCapabilities(capabilitiesBefore, circuit.server.capabilities);
  }
  if (!failed(error)) useCharset(circuit, circuit.server.charset());
  return error;
}

Error smb_smb_ssnsetup(Circuit& circuit, const Context& context) {
  if (!isIoThread(circuit, context, __func__)) return Error::InvalidArgument;
  const Error error = circuit.server.can(capability::kExtendedSecurity)
                          ? smb_gss_ssnsetup(circuit)
                          : logOnWithoutExtendedSecurity(circuit);
  // The key is made before the server has accepted the logon, so a refusal has to drop it.
  if (failed(error)) smb_signing_forget(circuit);
  if (failed(error) && error != Error::Authentication) {
    debugPrint("%s: SetupAndX failed error = %d\n", __func__, error);
  }
  return error;
}

Error smb_smb_ssnclose(Circuit& circuit, const Context& context) {
  // Answered before the context is checked, so closing a session that never began succeeds from
  // any thread.
  if (circuit.userId == kNoId) return Error::None;
  if (!isIoThread(circuit, context, __func__)) return Error::InvalidArgument;
  smb_rq rq;
  if (const Error error = smb_rq_setup(rq, circuit, Command::LogoffAndX, context); failed(error)) {
    return error;
  }
  smb_rq_wbegin(rq);
  mb_put_mem(rq.message, kNoAndX);
  smb_rq_wend(rq);
  putNoBytes(rq);
  return smb_rq_run(rq);
}

}  // namespace smb
