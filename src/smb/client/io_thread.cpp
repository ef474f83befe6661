#include "smb/client/io_thread.h"

#include "smb/client/circuit.h"
#include "smb/client/reconnect.h"
#include "smb/client/request_queue.h"
#include "smb/client/session_commands.h"
#include "smb/port/debug_print.h"

namespace smb {

// Lies on the stack of its poster, who sleeps on its address.
struct IoThread::PostedEvent {
  IoEvent event;
  const Context* caller;
  Error result = Error::None;
};

namespace {

// Time-outs are looked at this often at least.
constexpr auto kIdleSleep = std::chrono::seconds(2);

void openTransport(IoThread& io) KF_REQUIRES(globalLock()) {
  io.circuit.transport = std::make_unique<NetbiosSession>(NetbiosSession{
      .upcall = [&io]() KF_REQUIRES(globalLock()) { smb_iod_transport_upcall(io); },
      .channel = &io,
      .shouldGiveUp = [&io]()
                          KF_REQUIRES(globalLock()) { return smb_iod_should_give_up(io.circuit); },
      .local = io.circuit.localAddress,
  });
}

void closeTransport(IoThread& io) KF_REQUIRES(globalLock()) {
  if (const auto transport = std::move(io.circuit.transport)) {
    // One that has no connection left needs no ending.
    static_cast<void>(smb_nbst_disconnect(*transport));
  }
}

Error requireState(const IoThread& io, IoState wanted, const char* function)
    KF_REQUIRES(globalLock()) {
  if (io.state == wanted) return Error::None;
  if (io.state == IoState::Dead) return Error::NotConnected;
  if (io.state == IoState::Active) {
    debugPrint("!ERROR! %s: %s called when connected\n", function, function);
    return Error::AlreadyConnected;
  }
  debugPrint("!ERROR! %s: %s is invalid now, state=%d\n", function, function, io.state);
  return Error::InvalidArgument;
}

Error connectAndNegotiate(IoThread& io, const Context* caller) KF_REQUIRES(globalLock()) {
  Circuit& circuit = io.circuit;
  io.state = IoState::Connecting;
  openTransport(io);
  const bool alsoTry139 = circuit.connectOptions->alsoTry139;
  const Error error = smb_nbst_connect(*circuit.transport, circuit.serverAddress, alsoTry139);
  if (failed(error)) return error;
  io.state = IoState::Negotiating;
  return smb_smb_negotiate(circuit, io.context, caller);
}

Error smb_iod_negotiate(IoThread& io, const Context* caller) KF_REQUIRES(globalLock()) {
  if (const Error error = requireState(io, IoState::NotConnected, __func__); failed(error)) {
    return error;
  }
  const Error error = connectAndNegotiate(io, caller);
  if (failed(error)) {
    smb_iod_mark_dead(io);
  } else {
    io.state = IoState::Negotiated;
    smb_iod_fail_requests(io);
  }
  return error;
}

void smb_iod_logoff_and_close(IoThread& io) KF_REQUIRES(globalLock()) {
  if (io.state == IoState::Active) {
    // The connection ends whether the server has heard the farewell or not.
    static_cast<void>(smb_smb_ssnclose(io.circuit, io.context));
  }
  io.circuit.userId = kNoId;
  io.state = IoState::NotConnected;
  io.reconnecting = false;
  closeTransport(io);
}

Error handle(IoThread& io, const IoThread::PostedEvent& posted) KF_REQUIRES(globalLock()) {
  switch (posted.event) {
    case IoEvent::Negotiate:
      return smb_iod_negotiate(io, posted.caller);
    case IoEvent::SessionSetup:
      return smb_iod_ssnsetup(io);
    case IoEvent::MarkDead:
      smb_iod_mark_dead(io);
      break;
    case IoEvent::Disconnect:
      smb_iod_logoff_and_close(io);
      break;
  }
  return Error::None;
}

// Without memory there is no telling how far a message had come, so the connection is given up.
Error runOrDie(IoThread& io, auto step) KF_REQUIRES(globalLock()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    io.reconnecting = false;
    smb_iod_mark_dead(io);
    return Error::OutOfMemory;
  }
}

void smb_iod_run_once(IoThread& io) KF_REQUIRES(globalLock()) {
  while (!io.events.empty() && !io.reconnecting) {
    IoThread::PostedEvent& posted = *io.events.front();
    io.events.pop_front();
    posted.result = runOrDie(io, [&]() KF_REQUIRES(globalLock()) { return handle(io, posted); });
    smbp_wakeup(&posted);
  }
  smb_iod_sendall(io);
  smb_iod_recvall(io);
}

void run(IoThread& io) KF_REQUIRES(globalLock()) {
  assertGlobalLockHeld("thread");
  while (!io.shutdown) {
    io.hasWork = false;
    // A shortage there has marked the circuit dead, which the loop sees.
    static_cast<void>(runOrDie(io, [&]() KF_REQUIRES(globalLock()) {
      smb_iod_run_once(io);
      if (io.reconnecting) smb_iod_reconnect(io);
      return Error::None;
    }));
    if (io.slowReconnect && io.state != IoState::Dead && smb_circuit_busy_shares(io.circuit) == 0) {
      smb_iod_mark_dead(io);
    }
    if (!io.hasWork) sleepOn(&io, kIdleSleep);
  }
}

}  // namespace

Error smb_iod_create(IoThread& io) {
  io.lastSend = io.lastReceive = smbp_uptime();
  const Error error =
      smbp_kernel_thread_start([&io]() KF_REQUIRES(globalLock()) { run(io); }, io.thread);
  if (!failed(error)) return Error::None;
  debugPrint("!ERROR! %s: can't start the I/O thread result = %d\n", __func__, error);
  return Error::OutOfMemory;
}

void smb_iod_stop(IoThread& io) {
  io.shutdown = true;
  smb_iod_transport_upcall(io);
  // The thread was started, and the kernel outlives every circuit.
  static_cast<void>(smbp_kernel_thread_wait(io.thread));
}

Error smb_iod_post_event(IoThread& io, IoEvent event, const Context* caller) {
  IoThread::PostedEvent posted{event, caller};
  io.events.push_back(&posted);
  smb_iod_transport_upcall(io);
  // Without a limit only the I/O thread ends this sleep, once it has handled the event.
  static_cast<void>(smbp_msleep(&posted));
  return posted.result;
}

void smb_iod_transport_upcall(IoThread& io) {
  assertGlobalLockHeld("upcall");
  io.hasWork = true;
  smbp_wakeup(&io);
}

Error smb_iod_ssnsetup(IoThread& io) {
  if (const Error error = requireState(io, IoState::Negotiated, __func__); failed(error)) {
    return error;
  }
  io.state = IoState::SettingUp;
  const Error error = smb_smb_ssnsetup(io.circuit, io.context);
  if (io.state != IoState::SettingUp) return failed(error) ? error : Error::NotConnected;
  io.state = failed(error) ? IoState::Negotiated : IoState::Active;
  if (!failed(error) && !io.reconnecting) smb_iod_fail_requests(io);
  return error;
}

void smb_iod_mark_dead(IoThread& io) {
  io.state = IoState::Dead;
  closeTransport(io);
  smb_iod_fail_requests(io);
}

}  // namespace smb
