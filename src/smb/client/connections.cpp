/*
 * Looks for a circuit or share that can be reused, and else creates and connects one, and hands
 * the caller one use of it. A circuit goes from smb_sm_connect, which negotiates, to
 * smb_sm_ssnsetup, which logs on and so opens it for sharing, and then to smb_sm_tcon, which
 * connects shares on it. Lifetime rests on use counts: dropping the last use runs the gone hook
 * and then the free hook set at creation. smb_sm_start must come first, since circuits are found
 * and created in the list it makes.
 */
#include "smb/client/connections.h"

#include <utility>

#include "primitives/scope_exit.h"
#include "smb/client/caller_memory.h"
#include "smb/client/share_commands.h"
#include "smb/client/signing.h"
#include "smb/client/wire_text.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

using primitives::ScopeExit;
using Level = ConnectionObject::Level;

constinit ConnectionObject* circuitList KF_GUARDED_BY(globalLock()) = nullptr;
constinit uint32_t nextCircuitNumber KF_GUARDED_BY(globalLock()) = 1;

void forgetCredentials(Circuit& circuit) KF_REQUIRES(globalLock()) {
  circuit.credentials = {};
  circuit.server.principal.clear();
}

Error smb_circuit_gone_hook(ConnectionObject& object, const Context&) KF_REQUIRES(globalLock()) {
  // A circuit whose smb_iod_create failed is taken down without a thread, and then nobody could
  // take the event.
  IoThread& io = static_cast<Circuit&>(object).io;
  return io.thread ? smb_iod_post_event(io, IoEvent::Disconnect) : Error::None;
}

void smb_circuit_free(ConnectionObject& object) KF_REQUIRES(globalLock()) {
  // Owning the object as a Circuit deletes it with its real type at the end of the scope, which
  // matters because ConnectionObject has no virtual destructor. The thread is stopped before that,
  // since its io is a member of the circuit.
  const std::unique_ptr<Circuit> circuit(static_cast<Circuit*>(&object));
  if (circuit->io.thread) smb_iod_stop(circuit->io);
  forgetCredentials(*circuit);
}

// It is listed and locked, but has no I/O thread yet.
Circuit& smb_circuit_create(const NegotiateRecord& record, const NetbiosAddress& server,
                            const std::optional<NetbiosAddress>& local) KF_REQUIRES(globalLock()) {
  auto circuit = std::make_unique<Circuit>();
  smb_co_init(*circuit, Level::Circuit);
  circuit->goneHook = smb_circuit_gone_hook;
  circuit->freeHook = smb_circuit_free;
  circuit->flags = record.requestedFlags & circuit_flag::kFromCaller;
  circuit->number = nextCircuitNumber++;
  circuit->serverAddress = server;
  circuit->localAddress = local;
  circuit->serverName = smb_dup_string(record.serverName);
  circuit->localName = smb_dup_string(record.localName);
  circuit->ownerId = record.ownerId;
  circuit->reconnectTimeout = std::chrono::seconds(record.reconnectSeconds);
  adopt(*circuitList, *circuit);
  return *circuit.release();
}

bool canBeShared(const Circuit& circuit) KF_REQUIRES(globalLock()) {
  // kHasSession is set only after a successful session setup, so a circuit that is still
  // negotiating or logging on for the first time is not shared.
  return circuit.has(circuit_flag::kHasSession) && !circuit.has(circuit_flag::kPrivate) &&
         !circuit.gone && !circuit.cancelled && circuit.io.state != IoState::Dead;
}

bool isOfWantedUser(const Circuit& circuit, const NegotiateRecord& record)
    KF_REQUIRES(globalLock()) {
  // The first kind asked for decides alone, Kerberos before guest, and the user name is then not
  // compared. Without either kind, an empty name accepts any user.
  for (const uint32_t kind : {circuit_flag::kKerberos, circuit_flag::kGuest}) {
    if (record.requestedFlags & kind) return circuit.has(kind);
  }
  const std::string_view user = textIn(record.userName);
  return user.empty() || user == circuit.credentials.userName;
}

Circuit* smb_sm_find_circuit(const NetbiosAddress& server, const NegotiateRecord& record)
    KF_REQUIRES(globalLock()) {
  if (record.requestedFlags & circuit_flag::kPrivate) return nullptr;
  for (ConnectionObject* child : circuitList->children) {
    auto& circuit = static_cast<Circuit&>(*child);
    if (canBeShared(circuit) && circuit.serverAddress == server &&
        circuit.ownerId == record.ownerId && isOfWantedUser(circuit, record)) {
      return &circuit;
    }
  }
  return nullptr;
}

Error smb_circuit_post_negotiate(Circuit& circuit, const Context& context,
                                 const ConnectOptions& options) KF_REQUIRES(globalLock()) {
  circuit.connectOptions = &options;
  const ScopeExit detach([&]() KF_REQUIRES(globalLock()) { circuit.connectOptions = nullptr; });
  return smb_iod_post_event(circuit.io, IoEvent::Negotiate, &context);
}

Error smb_circuit_post_ssnsetup(Circuit& circuit) KF_REQUIRES(globalLock()) {
  circuit.loggingOn = true;
  const ScopeExit done([&]() KF_REQUIRES(globalLock()) { circuit.loggingOn = false; });
  return smb_iod_post_event(circuit.io, IoEvent::SessionSetup);
}

// Locks the circuit and takes a use, both of which smb_co_put undoes.
Error enter(Circuit& circuit, const char* function) KF_REQUIRES(globalLock()) {
  const Error error = smb_sm_check_circuit(circuit);
  // Nothing sleeps between the check and this call, so once the use is taken the circuit cannot be
  // gone, the lock succeeds and no use is left behind.
  if (!failed(error)) return smb_conn_lock(circuit);
  debugPrint("!ERROR! %s: The virtual circtuit was not found: error = %d\n", function, error);
  return error;
}

bool agreesWithSession(const Credentials& session, const SessionSetupRecord& record) {
  const auto agrees = [](std::string_view given, std::string_view held) {
    // An empty field agrees with anything, so a record that gives only a user name is compared by
    // that name alone.
    return given.empty() || given == held;
  };
  return agrees(textIn(record.userName), session.userName) &&
         agrees(textIn(record.password), textOf(session.password));
}

void takeCredentials(Circuit& circuit, const SessionSetupRecord& record) KF_REQUIRES(globalLock()) {
  circuit.flags &= ~circuit_flag::kFromCaller;
  circuit.flags |= record.requestedFlags & circuit_flag::kFromCaller;
  circuit.credentials.userName = textIn(record.userName);
  circuit.credentials.ntlmV2UserName = textIn(record.ntlmV2UserName);
  const ByteView password = bytesOf(textIn(record.password));
  circuit.credentials.password.assign(password.begin(), password.end());
  circuit.credentials.domain = textIn(record.domain);
  circuit.credentials.clientPrincipal = textIn(record.clientPrincipal);
  circuit.server.principal = textIn(record.serverPrincipal);
}

Share* smb_circuit_find_share(const Circuit& circuit, std::string_view name)
    KF_REQUIRES(globalLock()) {
  for (ConnectionObject* child : circuit.children) {
    auto& share = static_cast<Share&>(*child);
    if (!share.gone && share.treeId != kNoId && share.name == name) return &share;
  }
  return nullptr;
}

Error smb_share_gone_hook(ConnectionObject& object, const Context& context)
    KF_REQUIRES(globalLock()) {
  return smb_cmd_tree_disconnect(static_cast<Share&>(object), context);
}

void smb_share_record_free(ConnectionObject& object) { delete static_cast<Share*>(&object); }

Share& smb_share_record_create(Circuit& circuit, const TreeRecord& record)
    KF_REQUIRES(globalLock()) {
  auto share = std::make_unique<Share>();
  smb_co_init(*share, Level::Share);
  share->goneHook = smb_share_gone_hook;
  share->freeHook = smb_share_record_free;
  share->name = smb_dup_string(record.name);
  share->type = record.type;
  smb_co_unlock(*share);
  adopt(circuit, *share);
  return *share.release();
}

}  // namespace

void smb_sm_start() {
  circuitList = new ConnectionObject;
  smb_co_init(*circuitList, Level::CircuitList);
  smb_co_unlock(*circuitList);
}

Error smb_sm_done() {
  // The list has one use of its own and one for each circuit: with two circuits useCount is 3 and
  // circuits is 2.
  if (const int circuits = circuitList->useCount - 1; circuits > 0) {
    debugPrint("!ERROR! %s: %d connections still active\n", __func__, circuits);
    return Error::Busy;
  }
  delete std::exchange(circuitList, nullptr);
  return Error::None;
}

void awaitEndOfCircuit() {
  // smb_co_gone wakes this channel after it has freed a circuit. The wait is not repeated, so
  // other circuits may still exist on return.
  if (circuitList->useCount > 1) sleepOn(&circuitList->children);
}

Error smb_sm_connect(NegotiateRecord& record, const Context& context, Circuit*& circuit,
                     ConnectOptions& options) {
  const auto serverBytes =
      smb_dup_memory(callerMemory(record.serverAddress, record.serverAddressLength));
  const auto localBytes =
      smb_dup_memory(callerMemory(record.localAddress, record.localAddressLength));
  if (!serverBytes || !localBytes) return Error::OutOfMemory;
  const auto server = smb_copy_sockaddr(*serverBytes);
  const auto local = smb_copy_sockaddr(*localBytes);
  // The local address is optional: a null one becomes zero bytes in callerMemory and passes, while
  // bytes that hold no address are refused.
  if (!server || (!local && !localBytes->empty())) return Error::InvalidArgument;

  if (Circuit* found = smb_sm_find_circuit(*server, record)) {
    smb_conn_hold(*found);
    record.options |= NegotiateRecord::kReused;
    circuit = found;
    return Error::None;
  }

  Circuit& created = smb_circuit_create(record, *server, local);
  // The new circuit starts with one use and one lock, and this gives both back on every way out.
  // On success the hold below has raised the count to two, which leaves one use for the caller. On
  // failure the count falls to zero and the circuit is taken down.
  const ScopeExit leave([&]() KF_REQUIRES(globalLock()) { smb_co_put(created, context); });
  options.alsoTry139 = record.options & NegotiateRecord::kAlsoTry139;
  Error error = smb_iod_create(created.io);
  if (!failed(error)) error = smb_circuit_post_negotiate(created, context, options);
  if (failed(error)) return error;
  smb_conn_hold(created);
  circuit = &created;
  return Error::None;
}

Error smb_sm_ssnsetup(Circuit& circuit, const SessionSetupRecord& record, const Context& context) {
  if (const Error error = enter(circuit, __func__); failed(error)) return error;
  const ScopeExit leave([&]() KF_REQUIRES(globalLock()) { smb_co_put(circuit, context); });
  if (circuit.has(circuit_flag::kHasSession)) {
    return agreesWithSession(circuit.credentials, record) ? Error::None : Error::Authentication;
  }
  // The circuit's lock admits several threads, so it is this flag that keeps a second setup from
  // overwriting the credentials of the first.
  if (circuit.loggingOn) return Error::InvalidArgument;

  // Running out of memory halfway through the copying ends in the failure branch below, just like
  // a refused logon, so that partly copied credentials are forgotten too.
  const Error error = orOutOfMemory([&]() KF_REQUIRES(globalLock()) {
    takeCredentials(circuit, record);
    return smb_circuit_post_ssnsetup(circuit);
  });
  if (failed(error)) {
    circuit.flags &= ~(circuit_flag::kKerberos | circuit_flag::kGuest | circuit_flag::kAnonymous);
    forgetCredentials(circuit);
  } else {
    circuit.flags |= circuit_flag::kHasSession;
  }
  return error;
}

Error smb_sm_tcon(Circuit& circuit, const TreeRecord& record, Share*& share,
                  const Context& context) {
  if (const Error error = enter(circuit, __func__); failed(error)) return error;
  const ScopeExit leave([&]() KF_REQUIRES(globalLock()) { smb_co_put(circuit, context); });
  if (Share* found = smb_circuit_find_share(circuit, textIn(record.name))) {
    smb_conn_hold(*found);
    share = found;
    return Error::None;
  }

  Share& created = smb_share_record_create(circuit, record);
  // Declared after leave and so run before it, which keeps the circuit held while a failed share
  // is taken down. On success it is dismissed, and the share's first use passes to the caller.
  ScopeExit undo([&]() KF_REQUIRES(globalLock()) { smb_co_rele(created, context); });
  if (const Error error = smb_smb_treeconnect(created, context); failed(error)) return error;
  undo.dismiss();
  share = &created;
  return Error::None;
}

Error smb_sm_check_circuit(Circuit& circuit) {
  if (circuit.gone) return Error::Busy;
  smb_conn_hold(circuit);
  return Error::None;
}

void smb_vc_reconnect_rel(Circuit& circuit) {
  constexpr auto kPause = std::chrono::seconds(1);
  // The release runs with a Context of its own, whose address cannot be taken for that of the I/O
  // thread.
  const auto release = [&circuit]() KF_REQUIRES(globalLock()) {
    assertGlobalLockHeld("thread");
    smb_co_rele(circuit, Context{});
  };
  KernelThread* thread = nullptr;
  // Giving up would leave the use in place for good, and smb_sm_done would go on answering Busy.
  // So the start is tried again after a pause of up to a second.
  for (Error error; failed(error = smbp_kernel_thread_start(release, thread));) {
    debugPrint("!ERROR! %s: Starting the reconnect vc release thread failed! %d\n", __func__,
               error);
    sleepOn(&circuit.io, kPause);
  }
  smbp_thread_deallocate(thread);
}

void smb_circuit_prepare_reconnect(Circuit& circuit) {
  // The mask drops bits gained since the start, such as kSignatures, but does not bring back an
  // initial bit that has been cleared.
  circuit.headerFlags2 &= kInitialFlags2;
  circuit.number = nextCircuitNumber++;
  // midsInUse is kept, since requests from before the break may still hold their ids.
  circuit.nextMid = 0;
  smb_signing_forget(circuit);
}

// Ids still in use are skipped. With nextMid at 0 and both 0 and 1 in use, it inserts and returns
// 2 and leaves nextMid at 3. After 65535 the counter wraps to 0.
uint16_t smb_circuit_next_mid(Circuit& circuit) {
  while (!circuit.midsInUse.insert(circuit.nextMid).second) ++circuit.nextMid;
  return circuit.nextMid++;
}

}  // namespace smb
