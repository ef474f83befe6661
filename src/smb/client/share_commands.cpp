/*
 * Connects a share to its server by way of a tree id, gives that id up again, and sends the echo.
 * Connecting sends the password and the share's path, and stores the id from the reply's header
 * only if the connection is still the same. The share's treeId is the state between the calls:
 * kNoId means that there is nothing to disconnect.
 */
#include "smb/client/share_commands.h"

#include "primitives/scope_exit.h"
#include "smb/client/password_hashes.h"
#include "smb/client/request.h"
#include "smb/client/wire_text.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

constexpr size_t kMaxSharePassword = 128;

constinit uint32_t echoCounter KF_GUARDED_BY(globalLock()) = 0;

std::string_view smb_share_service_text(ShareType type) {
  switch (type) {
    case ShareType::Disk:
      return "A:";
    case ShareType::Device:
      return "COMM";
    case ShareType::Ipc:
      return "IPC";
    default:
      // The wire's name for a share of any type.
      return "?????";
  }
}

// Only a server with share-level security wants one here, which may be the password itself.
SecretBytes sharePassword(const Share& share) KF_REQUIRES(globalLock()) {
  const Circuit& circuit = share.circuit();
  // With user-level security the password went with the logon, and a single zero byte stands in
  // its place.
  if (circuit.has(circuit_flag::kUserLevel)) return {0};
  // The cut bounds the length field: with the zero behind it, a plain password comes to 129 bytes
  // at most.
  const auto password =
      std::string_view(smb_share_circuit_password(share)).substr(0, kMaxSharePassword);
  SecretBytes bytes;
  if (circuit.has(circuit_flag::kEncryptedPasswords)) {
    append(bytes, smb_make_lm_response(password, circuit.server.challenge));
  } else {
    append(bytes, bytesOf(password));
    bytes.push_back(0);
  }
  return bytes;
}

// The parts are converted one by one, so that each may have its full length.
Error putPath(mb_chain& message, const Share& share) KF_REQUIRES(globalLock()) {
  using namespace std::string_view_literals;
  const Circuit& circuit = share.circuit();
  // For the server FS and the share docs the whole path reads \\FS\docs.
  for (const auto part : {R"(\\)"sv, std::string_view(circuit.serverName), R"(\)"sv}) {
    if (const Error error = smb_put_dmem(message, circuit.charset(), part); failed(error)) {
      debugPrint("!ERROR! %s: error %d from smb_put_dmem for srvname\n", "smb_smb_treeconnect",
                 error);
      return error;
    }
  }
  const Error error = smb_put_dstring(message, circuit.charset(), share.name);
  if (failed(error)) {
    debugPrint("!ERROR! %s: error %d from smb_put_dstring for ss_name\n", "smb_smb_treeconnect",
               error);
  }
  return error;
}

}  // namespace

Error smb_smb_treeconnect(Share& share, const Context& context) {
  const Circuit& circuit = share.circuit();
  // Cleared first, so that an early return below leaves no old id behind.
  share.treeId = kNoId;
  // A share-level password goes out plain or as an LM response, and neither of these is NTLMv2.
  if (!circuit.has(circuit_flag::kUserLevel) && circuit.has(circuit_flag::kNtlmV2Required)) {
    return Error::Authentication;
  }

  const SecretBytes password = sharePassword(share);
  smb_rq rq;
  if (const Error error = smb_rq_setup(rq, share, Command::TreeConnectAndX, context);
      failed(error)) {
    return error;
  }
  smb_rq_wbegin(rq);
  mb_put_mem(rq.message, kNoAndX);
  mb_add_u16le(rq.message, 0);  // Flags
  mb_add_u16le(rq.message, uint16_t(password.size()));
  smb_rq_wend(rq);
  smb_rq_bbegin(rq);
  mb_put_mem(rq.message, password);
  if (const Error error = putPath(rq.message, share); failed(error)) return error;
  // The service names are short and plain.
  static_cast<void>(smb_put_dstring(rq.message, Charset::Oem, smb_share_service_text(share.type)));
  smb_rq_bend(rq);

  if (const Error error = smb_rq_run(rq); failed(error)) return error;
  return smb_share_take_tree_id(share, rq);
}

Error smb_share_take_tree_id(Share& share, const smb_rq& rq) {
  // The tree id died with the connection that the reply came on, and may now be another share's.
  if (rq.connection != share.circuit().number) return Error::NotConnected;
  share.treeId = rq.replyHeader.treeId;
  share.connected = true;
  return Error::None;
}

Error smb_cmd_tree_disconnect(Share& share, const Context& context) {
  if (share.treeId == kNoId) return Error::None;
  // Runs on return, so the request can still carry the id, and a failed setup or a lost reply
  // makes the share forget it too.
  const primitives::ScopeExit forget([&]() KF_REQUIRES(globalLock()) { share.treeId = kNoId; });
  smb_rq rq;
  if (const Error error = smb_rq_setup(rq, share, Command::TreeDisconnect, context);
      failed(error)) {
    return error;
  }
  putNoWords(rq);
  putNoBytes(rq);
  return smb_rq_run(rq);
}

Error smb_cmd_echo(Circuit& circuit) {
  smb_rq rq;
  if (const Error error = smb_rq_setup(rq, circuit, Command::Echo, circuit.io.context);
      failed(error)) {
    return error;
  }
  smb_rq_wbegin(rq);
  mb_add_u16le(rq.message, 1);  // EchoCount
  smb_rq_wend(rq);
  smb_rq_bbegin(rq);
  // The number is shared by all circuits under the global lock, and differs from one echo to the
  // next until it wraps to 0 after 4294967295.
  mb_add_u32le(rq.message, ++echoCounter);
  smb_rq_bend(rq);
  return smb_rq_run_timed(rq, kNoReply);
}

}  // namespace smb
