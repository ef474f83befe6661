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

struct Answer {
  bool wantsMore = false;
  uint16_t action = 0;
  Bytes token;
};

Error sendChunk(smb_rq& rq, Circuit& circuit, ByteView chunk) {
  beginSessionSetup(rq, circuit);
  mb_add_u16le(rq.message, uint16_t(chunk.size()));
  putCapabilities(rq);
  mb_put_mem(rq.message, chunk);
  putClientNames(rq);
  return smb_rq_run(rq);
}

Error readAnswer(Circuit& circuit, md_chain& reply, Answer& answer) {
  if (md_get_u8(reply) != kReplyWords) return Error::BadReply;
  skipBytes(reply, kNoAndX.size());
  answer.action = md_get_u16le(reply);
  answer.token.resize(md_get_u16le(reply));
  const size_t byteCount = md_get_u16le(reply);
  if (failed(md_get_mem(reply, answer.token))) return reply.error;

  size_t rest = byteCount - std::min(byteCount, answer.token.size());
  // The token starts at an odd offset.
  if (circuit.charset() == Charset::Unicode && rest > 0 && answer.token.size() % 2 == 0) {
    skipBytes(reply, 1);
    --rest;
  }
  smb_take_server_names(circuit, reply, rest);
  return Error::None;
}

// A long token takes several requests, each but the last answered with a call for more.
Error smb_gss_ssandx(Circuit& circuit, ByteView token, Answer& answer) {
  const size_t chunkSize = circuit.server.maxBuffer - kSessionSetupOverhead;
  while (true) {
    const ByteView chunk = token.first(std::min(token.size(), chunkSize));
    token = token.subspan(chunk.size());
    smb_rq rq;
    const Error status = sendChunk(rq, circuit, chunk);
    answer.wantsMore = status == Error::WouldBlock;
    if (failed(status) && !answer.wantsMore) return status;

    const bool isLast = token.empty() || !answer.wantsMore;
    if (isLast || circuit.userId == 0) circuit.userId = rq.replyHeader.userId;
    if (isLast) return readAnswer(circuit, rq.reply, answer);
  }
}

Error authenticate(Circuit& circuit, Answer& answer) {
  Bytes token = create_ntlmssp_negotiate_message(circuit);
  if (const Error error = smb_gss_ssandx(circuit, token, answer); failed(error)) return error;

  Bytes targetInformation;
  if (failed(parse_ntlmssp_negotiate_challenge(circuit, answer.token, targetInformation)) ||
      failed(create_ntlmssp_negotiate_auth(circuit, targetInformation, token)))
    return Error::Authentication;
  if (const Error error = smb_gss_ssandx(circuit, token, answer); failed(error)) return error;

  if (!answer.wantsMore) return parse_ntlmssp_negotiate_auth_response(answer.token);
  debugPrint("!ERROR! %s: NTLMSSP Complete, but we got an EAGAIN error?\n", __func__);
  return Error::Authentication;
}

}  // namespace

void smb_gss_take_server_blob(Circuit& circuit, ByteView blob) {
  if (circuit.server.offerTaken) return;
  circuit.server.offerTaken = true;
  const MechanismOffer offer =
      smb_asn1_blob2principal(blob.subspan(std::min(blob.size(), kGuidSize)));
  if (offer.kerberos) circuit.flags |= circuit_flag::kKerberosOffered;
  if (offer.ntlmssp || !offer.hint) circuit.flags |= circuit_flag::kUseNtlmssp;
  if (offer.hint) circuit.server.principal = smb_gss_service_principal(*offer.hint);
}

Error smb_gss_ssnsetup(Circuit& circuit) {
  if (!circuit.server.offerTaken) {
    debugPrint("!ERROR! %s: Doing Extended Security, but no negotiate blob was taken\n", __func__);
    return Error::InvalidArgument;
  }
  circuit.userId = 0;
  if (circuit.has(circuit_flag::kKerberos)) return Error::Authentication;
  Answer answer;
  if (const Error error = authenticate(circuit, answer); failed(error)) return error;

  const bool isUnwantedGuest = (answer.action & kLoggedOnAsGuest) &&
                               !circuit.has(circuit_flag::kGuest) &&
                               !circuit.credentials.password.empty();
  if (!isUnwantedGuest) return Error::None;
  smb_smb_ssnclose(circuit);
  return Error::Authentication;
}

}  // namespace smb
