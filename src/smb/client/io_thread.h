// Each circuit has one I/O thread, which alone talks to the transport. Other threads post events to
// it or queue requests (request_queue.h), and sleep until it has dealt with them.
#pragma once

#include <list>

#include "smb/client/connection_object.h"
#include "smb/port/kernel.h"

namespace smb {

struct Circuit;
struct smb_rq;

//   NotConnected -> Connecting -> Negotiating -> Negotiated <-> SettingUp -> Active
//                       ^                                                      |
//                       +--------------------- reconnect ----------------------+
//
// A connection that fails and is not restored ends in Dead. A disconnect leads from any state back
// to NotConnected.
enum class IoState { NotConnected, Connecting, Negotiating, Negotiated, SettingUp, Active, Dead };

enum class IoEvent { Negotiate, SessionSetup, MarkDead, Disconnect };

// The thread sleeps on the record's address. What both it and other threads touch is guarded by
// the global lock.
struct IoThread {
  struct PostedEvent;

  Circuit& circuit;
  KernelThread* thread = nullptr;
  Context context;

  IoState state KF_GUARDED_BY(globalLock()) = IoState::NotConnected;
  bool hasWork KF_GUARDED_BY(globalLock()) = false;  // it does not sleep while this is set
  bool shutdown KF_GUARDED_BY(globalLock()) = false;
  bool reconnecting KF_GUARDED_BY(globalLock()) = false;
  // From then until a share is next answered.
  bool slowReconnect KF_GUARDED_BY(globalLock()) = false;

  std::list<PostedEvent*> events KF_GUARDED_BY(globalLock());
  std::list<smb_rq*> requests
      KF_GUARDED_BY(globalLock());  // in sending order; woken when one leaves

  Instant lastSend KF_GUARDED_BY(globalLock());
  Instant lastReceive KF_GUARDED_BY(globalLock());
  Instant reconnectStart KF_GUARDED_BY(globalLock());
};

// OutOfMemory when the thread cannot be started.
Error smb_iod_create(IoThread& io) KF_REQUIRES(globalLock());

// Returns when the thread has ended.
void smb_iod_stop(IoThread& io) KF_REQUIRES(globalLock());

// Waits until the thread has acted on the event, which it does not during a reconnect. A
// negotiate needs the context of the caller who wants it.
Error smb_iod_post_event(IoThread& io, IoEvent event, const Context* caller = nullptr)
    KF_REQUIRES(globalLock());

// Makes the thread look at its queues and its connection.
void smb_iod_transport_upcall(IoThread& io) KF_REQUIRES(globalLock());

// Only the thread itself calls these two.
Error smb_iod_ssnsetup(IoThread& io) KF_REQUIRES(globalLock());
void smb_iod_mark_dead(IoThread& io) KF_REQUIRES(globalLock());

}  // namespace smb
