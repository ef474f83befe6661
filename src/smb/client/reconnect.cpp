/*
 * Runs one reconnect as steps that each yield an error and whether a new round, from the transport
 * up, may cure it. restoreSession repeats connect, negotiate and logOn in that order until a round
 * succeeds, fails for good or overruns the time-out; restoreShares then connects the trees of the
 * mounted shares again. If either fails, the circuit is marked dead. The waits sleep, so other
 * threads may change shares and requests meanwhile. smb_iod_should_give_up looks at those changes
 * between attempts; outside a reconnect it goes by the caller's interrupt flag instead.
 */
#include "smb/client/reconnect.h"

#include <algorithm>
#include <list>

#include "primitives/scope_exit.h"
#include "smb/client/connections.h"
#include "smb/client/request_queue.h"
#include "smb/client/session_commands.h"
#include "smb/client/share_commands.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

using namespace std::chrono_literals;

constexpr auto kPause = 1s;
constexpr auto kSlowAfter = 5s;
constexpr int kMostPauses = 5;
constexpr int kLogonTries = 5;

// A failure with tryAgain unset ends the reconnect. The default value is success.
struct Outcome {
  Error error = Error::None;
  bool tryAgain = false;
};

// In whose name the steps of a reconnect report.
constexpr char kReconnect[] = "smb_iod_reconnect";

bool isMounted(const Share& share) KF_REQUIRES(globalLock()) {
  return !share.gone && share.mountCount > 0;
}

// The cast is unchecked, so the child must be a share. One that is not mounted still counts while
// it is in use, but a share marked gone does not count either way.
bool isBusy(const ConnectionObject* child) KF_REQUIRES(globalLock()) {
  const auto& share = static_cast<const Share&>(*child);
  return isMounted(share) || (share.inUse && !share.gone);
}

// Requests that are queued meanwhile wake the thread. Only the last busy share's going cuts it
// short.
void pause(IoThread& io) KF_REQUIRES(globalLock()) {
  // The end is fixed once, so an early wake sleeps on for the rest: woken after 0.3 s, it sleeps
  // 0.7 s more.
  const Instant end = smbp_uptime() + kPause;
  while (smbp_uptime() < end && smb_circuit_busy_shares(io.circuit) > 0) {
    sleepOn(&io, end - smbp_uptime());
  }
}

// The caller keeps pauses across its rounds, so the back-off goes on growing even if a connect in
// between succeeds. Failed connects wait 1, 2, 3, 4, 5 and then 5 s again.
Outcome connect(IoThread& io, int& pauses) KF_REQUIRES(globalLock()) {
  Circuit& circuit = io.circuit;
  Error error = smb_iod_should_give_up(circuit);
  if (!failed(error)) error = smb_nbst_connect(*circuit.transport, circuit.serverAddress, false);
  if (!failed(error) || error == Error::Interrupted) return {error};

  for (int i = 0; i < pauses; ++i) {
    pause(io);
    // Asked after each pause, so that requests expire during a long back-off and not after it.
    if (const Error verdict = smb_iod_should_give_up(circuit); failed(verdict)) return {verdict};
  }
  pauses = std::min(pauses + 1, kMostPauses);
  debugPrint("!ERROR! %s: Retrying connection to %s error = %d\n", kReconnect, circuit.serverName,
             error);
  return {error, true};
}

Outcome negotiate(IoThread& io) KF_REQUIRES(globalLock()) {
  smb_circuit_prepare_reconnect(io.circuit);
  io.state = IoState::Negotiating;
  const Error error = smb_smb_negotiate(io.circuit, io.context, nullptr);
  if (!failed(error)) {
    io.state = IoState::Negotiated;
    return {};
  }
  // A new connection may cure these two. After any other error the reconnect ends.
  const bool tryAgain = error == Error::NotConnected || error == Error::TimedOut;
  debugPrint(tryAgain ? "%s: The negotiate timed out to %s trying again: error = %d\n"
                      : "%s: The negotiate failed to %s with an error of %d\n",
             kReconnect, io.circuit.serverName, error);
  return {error, tryAgain};
}

// A server that has only just come back may not be ready to check a password.
Outcome logOn(IoThread& io) KF_REQUIRES(globalLock()) {
  Error error = smb_iod_ssnsetup(io);
  if (!failed(error)) return {};
  debugPrint("%s: The authentication failed to %s with an error of %d\n", kReconnect,
             io.circuit.serverName, error);
  if (error != Error::WouldBlock) return {error};
  // With the try above this makes five at most, as tries runs from 1 to 4. An error other than
  // WouldBlock ends the loop early, but it too leads to a new round with a new connection.
  for (int tries = 1; tries < kLogonTries && error == Error::WouldBlock; ++tries) {
    pause(io);
    error = smb_iod_ssnsetup(io);
    if (!failed(error)) return {};
    debugPrint("%s: Retring authentication count %d failed to %s with an error of %d\n", kReconnect,
               tries, io.circuit.serverName, error);
  }
  return {Error::Authentication, true};
}

Error restoreSession(IoThread& io) KF_REQUIRES(globalLock()) {
  for (int pauses = 1;;) {
    io.state = IoState::Connecting;
    // There may be no connection left to end.
    static_cast<void>(smb_nbst_disconnect(*io.circuit.transport));
    Outcome outcome = connect(io, pauses);
    if (!failed(outcome.error)) outcome = negotiate(io);
    if (!failed(outcome.error)) outcome = logOn(io);
    if (!outcome.tryAgain) return outcome.error;
    // Looked at between rounds, not within one, so the last round may overrun the limit. With a
    // start at 100 s and a time-out of 60 s, a round that fails at 159 s is followed by another.
    if (smbp_uptime() >= io.reconnectStart + io.circuit.reconnectTimeout) {
      debugPrint("%s: The connection failed to %s with an error of %d\n", kReconnect,
                 io.circuit.serverName, outcome.error);
      return outcome.error;
    }
  }
}

Error restoreShares(IoThread& io) KF_REQUIRES(globalLock()) {
  // Callers come and go while a tree connect sleeps.
  std::vector<Share*> wanted;
  std::list<Use> uses;
  // The tree ids belong to the old session, so unmounted shares lose theirs too. The mounted ones
  // are copied to a list because the children may change during the sleeps below.
  for (ConnectionObject* child : io.circuit.children) {
    auto* share = static_cast<Share*>(child);
    share->treeId = kNoId;
    if (!isMounted(*share)) continue;
    wanted.push_back(share);
    uses.emplace_back(share, io.context);
  }

  // One share that connects makes this a success. With no mounted share the loop does not run, and
  // the error that stays makes the caller mark the circuit dead.
  Error result = Error::NotConnected;
  for (Share* share : wanted) {
    if (const Error error = smb_smb_treeconnect(*share, io.context); failed(error)) {
      debugPrint("!ERROR! %s: Reconnection failed to share %s on server %s error = %d\n",
                 kReconnect, share->name, io.circuit.serverName, error);
    } else {
      debugPrint("!ERROR! %s: Reconnected share %s with server %s\n", kReconnect, share->name,
                 io.circuit.serverName);
      result = Error::None;
    }
  }
  if (failed(result)) {
    debugPrint("%s: No mounted volumes in reconnect, closing connection to server %s\n", kReconnect,
               io.circuit.serverName);
  }
  return result;
}

}  // namespace

// Relies on io.reconnecting and io.reconnectStart, which smb_iod_begin_reconnect sets: the
// time-out and the give-up verdict are worked out from them.
void smb_iod_reconnect(IoThread& io) {
  // Runs on every return, and after the release below, which is destroyed first. hasWork asks for
  // another round, in which smb_iod_sendall resumes the requests that were held back.
  const primitives::ScopeExit resume([&]() KF_REQUIRES(globalLock()) {
    for (ConnectionObject* share : io.circuit.children) {
      static_cast<Share*>(share)->reconnecting = false;
    }
    io.reconnecting = false;
    io.hasWork = true;
  });
  if (failed(smb_sm_check_circuit(io.circuit))) {
    return debugPrint("!ERROR! %s: The vc is going aways while we are in reconnect?\n", __func__);
  }
  const primitives::ScopeExit release(
      [&]() KF_REQUIRES(globalLock()) { smb_vc_reconnect_rel(io.circuit); });
  if (failed(restoreSession(io)) || failed(restoreShares(io))) smb_iod_mark_dead(io);
}

Error smb_iod_should_give_up(Circuit& circuit) {
  assertGlobalLockHeld("callback");
  IoThread& io = circuit.io;
  if (!io.reconnecting) {
    const bool interrupted = circuit.connectOptions && circuit.connectOptions->interrupted;
    return interrupted ? Error::Interrupted : Error::None;
  }
  // Stays set until deliver sees a reply to a share's request.
  if (smb_time_passed(io.reconnectStart, kSlowAfter)) io.slowReconnect = true;
  smb_iod_expire_share_rqs(io);
  return smb_circuit_busy_shares(circuit) == 0 ? Error::Interrupted : Error::None;
}

size_t smb_circuit_busy_shares(const Circuit& circuit) {
  return size_t(std::ranges::count_if(circuit.children, isBusy));
}

}  // namespace smb
