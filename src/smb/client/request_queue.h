// The requests of a circuit on their way through its I/O thread: queueing, sending, matching
// replies, time-outs, and holding them back while the connection is restored.
#pragma once

#include "smb/client/request.h"

namespace smb {

// Waits while the server has all the requests that it takes. An internal request needs no such
// slot, and is sent at once. WouldBlock when too many requests are asynchronous.
Error smb_iod_rq_enqueue(smb_rq& rq) KF_REQUIRES(globalLock());

// Sends the rebuilt message of a queued request, and returns when it has left or there is news.
void sendAgain(smb_rq& rq) KF_REQUIRES(globalLock());

// Whether smb_iod_waitrq would return at once.
bool hasNews(const smb_rq& rq) KF_REQUIRES(globalLock());

// Waits for the next reply. Replies that have come are delivered before the reason why no more
// will. The request leaves the queue unless it takes several.
Error smb_iod_waitrq(smb_rq& rq) KF_REQUIRES(globalLock());

// Does nothing to a request that is not queued.
void smb_iod_dequeue_rq(smb_rq& rq) KF_REQUIRES(globalLock());

// These end every request that still waits for a reply: with NotConnected, and with Cancelled.
void smb_iod_fail_requests(IoThread& io) KF_REQUIRES(globalLock());
void smb_iod_cancel_all(IoThread& io) KF_REQUIRES(globalLock());

// Once a reconnect has taken ten seconds, ends the requests of the shares that ask for that with
// TimedOut, which is then also what their new ones get.
void smb_iod_expire_share_rqs(IoThread& io) KF_REQUIRES(globalLock());

// Only the I/O thread calls these two. When the connection breaks they begin a reconnect, or,
// without a session to restore, mark the thread dead.
void smb_iod_sendall(IoThread& io) KF_REQUIRES(globalLock());
void smb_iod_recvall(IoThread& io) KF_REQUIRES(globalLock());

}  // namespace smb
