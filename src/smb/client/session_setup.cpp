/*
 * Puts together the parts of a session setup request that both kinds of logon share, and takes the
 * server's names from the reply. The calls go in wire order: beginSessionSetup opens the words,
 * the caller adds its own fields, putCapabilities closes the words and opens the bytes, the caller
 * adds its token or passwords, and putClientNames closes the bytes.
 */
#include "smb/client/session_setup.h"

#include <algorithm>

#include "smb/client/wire_text.h"

namespace smb {
namespace {

constexpr std::string_view kNativeOs = "Windows";
constexpr std::string_view kNativeLanManager = "REREZ 1.6.5";

// Beside large files, the client claims what the server has announced too, and NT status only
// while negotiation has left it in the header flags.
uint32_t smb_circuit_client_caps(const Circuit& circuit) KF_REQUIRES(globalLock()) {
  using namespace capability;
  constexpr uint32_t kShared =
      kUnicode | kNtSmbs | kLargeRead | kLargeWrite | kUnix | kExtendedSecurity;
  const bool wantsNtStatus = circuit.headerFlags2 & flags2::kNtStatus;
  return kLargeFiles | (circuit.server.capabilities & kShared) | (wantsNtStatus ? kNtStatus : 0);
}

// Takes a text, and its terminator if it has one, from the front.
std::string takeText(ByteView& bytes, Charset charset) {
  const bool isUnicode = charset == Charset::Unicode;
  const ByteView text = bytes.first(isUnicode ? smb_ucs2_length(bytes) : textIn(bytes).size());
  // The minimum covers a text that runs to the end without a terminator: of a plain "abc" 3 bytes
  // are taken, not 4.
  bytes = bytes.subspan(std::min(bytes.size(), text.size() + (isUnicode ? 2 : 1)));
  return smb_wire_to_local(charset, text);
}

}  // namespace

Error beginSessionSetup(smb_rq& rq, Circuit& circuit) {
  const Error error = smb_rq_setup(rq, circuit, Command::SessionSetupAndX, circuit.io.context);
  if (failed(error)) return error;
  smb_rq_wbegin(rq);
  mb_put_mem(rq.message, kNoAndX);
  mb_add_u16le(rq.message, uint16_t(circuit.server.maxBuffer));
  mb_add_u16le(rq.message, circuit.server.maxOutstanding);
  mb_add_u16le(rq.message, uint16_t(circuit.number));
  mb_add_u32le(rq.message, circuit.server.sessionKey);
  return Error::None;
}

void putCapabilities(smb_rq& rq) {
  mb_add_u32le(rq.message, 0);
  mb_add_u32le(rq.message, smb_circuit_client_caps(*rq.circuit));
  smb_rq_wend(rq);
  smb_rq_bbegin(rq);
}

void putClientNames(smb_rq& rq) {
  // Our own names fit in either form.
  static_cast<void>(smb_put_dstring(rq.message, rq.circuit->charset(), kNativeOs));
  static_cast<void>(smb_put_dstring(rq.message, rq.circuit->charset(), kNativeLanManager));
  smb_rq_bend(rq);
}

void smb_take_server_names(Circuit& circuit, md_chain& reply, size_t count) {
  ServerFacts& server = circuit.server;
  // The count comes from the server, so it is bounded before memory is set aside for it.
  if (count > circuit.transmitMax || !server.operatingSystem.empty() ||
      !server.lanManager.empty()) {
    return;
  }
  Bytes names(count);
  if (failed(md_get_mem(reply, names))) return;

  ByteView rest = names;
  server.operatingSystem = takeText(rest, circuit.charset());
  server.lanManager = takeText(rest, circuit.charset());
  if (circuit.charset() == Charset::Unicode && server.operatingSystem.starts_with("Windows 5.")) {
    circuit.flags |= circuit_flag::kWindows5;
  }
}

}  // namespace smb
