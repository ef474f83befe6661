#include "smb/client/extended_security.h"

#include <algorithm>

#include "smb/client/ntlmssp.h"
#include "smb/client/session_commands.h"
#include "smb/client/session_setup.h"
#include "smb/client/spnego.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

constexpr size_t kGuidSize = 16;
constexpr uint8_t kReplyWords = 4;

// How far a logon has come.
struct Exchange {
  enum class Step { Start, NegotiateSent, AuthenticateSent, Done };

  Step step = Step::Start;
  Bytes token;  // the client's next, or the server's last

  // Of the server's last reply.
  bool wantsMore = false;
  uint16_t action = 0;
};

Error sendChunk(smb_rq& rq, Circuit& circuit, ByteView chunk) KF_REQUIRES(globalLock()) {
  if (const Error error = beginSessionSetup(rq, circuit); failed(error)) return error;
  mb_add_u16le(rq.message, uint16_t(chunk.size()));
  putCapabilities(rq);
  mb_put_mem(rq.message, chunk);
  putClientNames(rq);
  return smb_rq_run(rq);
}

Error readAnswer(Circuit& circuit, md_chain& reply, Exchange& exchange) KF_REQUIRES(globalLock()) {
  if (md_get_u8(reply) != kReplyWords) return Error::BadReply;
  skipBytes(reply, kNoAndX.size());
  exchange.action = md_get_u16le(reply);
  exchange.token.resize(md_get_u16le(reply));
  const size_t byteCount = md_get_u16le(reply);
  if (failed(md_get_mem(reply, exchange.token))) return reply.error;

  size_t rest = byteCount - std::min(byteCount, exchange.token.size());
  // The token starts at an odd offset.
  if (circuit.charset() == Charset::Unicode && rest > 0 && exchange.token.size() % 2 == 0) {
    skipBytes(reply, 1);
    --rest;
  }
  smb_take_server_names(circuit, reply, rest);
  return Error::None;
}

// A long token takes several requests, each but the last answered with a call for more.
Error smb_gss_ssandx(Circuit& circuit, Exchange& exchange) KF_REQUIRES(globalLock()) {
  ByteView token = exchange.token;
  const size_t chunkSize = circuit.server.maxBuffer - kSessionSetupOverhead;
  while (true) {
    const ByteView chunk = token.first(std::min(token.size(), chunkSize));
    token = token.subspan(chunk.size());
    smb_rq rq;
    const Error status = sendChunk(rq, circuit, chunk);
    exchange.wantsMore = status == Error::WouldBlock;
    if (failed(status) && !exchange.wantsMore) {
      debugPrint("%s: Extended security authorization failed! %d\n", __func__, status);
      return status;
    }

    const bool isLast = token.empty() || !exchange.wantsMore;
    if (isLast || circuit.userId == 0) circuit.userId = rq.replyHeader.userId;
    if (isLast) return readAnswer(circuit, rq.reply, exchange);
  }
}

Error answerChallenge(Circuit& circuit, Bytes& token) KF_REQUIRES(globalLock()) {
  if (token.empty()) {
    debugPrint("!ERROR! %s: No token returned from negotiate challenge message\n",
               "smb_gss_init_ntlmssp");
    return Error::BadReply;
  }
  Bytes targetInformation;
  const Error error = parse_ntlmssp_negotiate_challenge(circuit, token, targetInformation);
  return failed(error) ? error : create_ntlmssp_negotiate_auth(circuit, targetInformation, token);
}

// Takes the server's token, and leaves the next one in its place unless the exchange is done.
Error smb_gss_init_ntlmssp(Circuit& circuit, Exchange& exchange) KF_REQUIRES(globalLock()) {
  using Step = Exchange::Step;
  if (exchange.step == Step::Start) {
    exchange.step = Step::NegotiateSent;
    exchange.token = create_ntlmssp_negotiate_message(circuit);
    return Error::None;
  }
  if (exchange.step == Step::NegotiateSent) {
    exchange.step = Step::AuthenticateSent;
    return answerChallenge(circuit, exchange.token);
  }
  exchange.step = Step::Done;
  if (!exchange.wantsMore) return parse_ntlmssp_negotiate_auth_response(exchange.token);
  debugPrint("!ERROR! %s: NTLMSSP Complete, but we got an EAGAIN error?\n", __func__);
  return Error::Authentication;
}

Error authenticate(Circuit& circuit, Exchange& exchange) KF_REQUIRES(globalLock()) {
  const bool wantsKerberos = circuit.has(circuit_flag::kKerberos);
  while (true) {
    Error error = wantsKerberos ? Error::Authentication : smb_gss_init_ntlmssp(circuit, exchange);
    if (failed(error)) {
      debugPrint("%s: %s extended security error = %d SMB_GSS_ERROR = %d\n", "smb_gss_ssnsetup",
                 wantsKerberos ? "Kerberos" : "NTLMSSP", error, exchange.step);
      return Error::Authentication;
    }
    if (exchange.step == Exchange::Step::Done) return Error::None;
    error = smb_gss_ssandx(circuit, exchange);
    if (failed(error)) return error;
  }
}

}  // namespace

Error smb_gss_take_server_blob(Circuit& circuit, const Context* caller, ByteView blob) {
  if (circuit.server.offerTaken) return Error::None;
  if (!caller) return Error::BrokenPipe;
  circuit.server.offerTaken = true;
  const MechanismOffer offer =
      smb_asn1_blob2principal(blob.subspan(std::min(blob.size(), kGuidSize)));
  if (offer.kerberos) circuit.flags |= circuit_flag::kKerberosOffered;
  if (offer.ntlmssp || !offer.hint) circuit.flags |= circuit_flag::kUseNtlmssp;
  if (offer.hint) circuit.server.principal = smb_gss_service_principal(*offer.hint);
  return Error::None;
}

Error smb_gss_ssnsetup(Circuit& circuit) {
  if (!circuit.server.offerTaken) {
    debugPrint("!ERROR! %s: Doing Extended Security, but no negotiate blob was taken\n", __func__);
    return Error::InvalidArgument;
  }
  circuit.userId = 0;
  Exchange exchange;
  if (const Error error = authenticate(circuit, exchange); failed(error)) return error;

  if (!(exchange.action & kLoggedOnAsGuest) || circuit.has(circuit_flag::kGuest)) {
    return Error::None;
  }
  if (smb_circuit_password(circuit).empty()) {
    debugPrint("%s: Wanted real access, but got guest access because we had no password.\n",
               __func__);
    return Error::None;
  }
  debugPrint("%s: Got guest access, but wanted real access, logging off.\n", __func__);
  // The session is refused whether the server has heard the logoff or not.
  static_cast<void>(smb_smb_ssnclose(circuit, circuit.io.context));
  return Error::Authentication;
}

}  // namespace smb
