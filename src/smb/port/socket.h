// TCP sockets with upcalls. One thread, the watcher, waits for all of them, and calls a socket's
// upcall under the global lock when its connect has ended, or when data has come after a receive
// that did not wait. Each socket is used by one thread. While the layer is not started, every
// operation answers NoDevice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/socket.h"
#include "smb/port/kernel.h"
#include "smb/port/mbuf.h"

namespace smb {

Error startSocketLayer() KF_REQUIRES(globalLock());
void smbp_sock_cleanup() KF_REQUIRES(globalLock());

// An address as the client's callers write it.
struct SocketAddress {
  static constexpr uint8_t kLength = 16;
  static constexpr uint8_t kIPv4 = 2;

  uint8_t length = kLength;
  uint8_t family = kIPv4;
  uint16_t port = 0;
  std::array<uint8_t, 4> host{};
};

struct SocketRecord;

// No upcall of the socket runs after this.
void smbp_sock_close(SocketRecord* socket) KF_REQUIRES(globalLock());

struct CloseSocket {
  void operator()(SocketRecord* socket) const KF_REQUIRES(globalLock()) { smbp_sock_close(socket); }
};
using Socket = std::unique_ptr<SocketRecord, CloseSocket>;

// The upcall may be empty. It must not sleep.
Error smbp_sock_socket(std::function<void()> upcall, Socket& socket) KF_REQUIRES(globalLock());

enum class SocketOption {
  NoDelay,
  KeepAlive,
  SendBuffer,
  ReceiveBuffer,
  SendTimeout,     // in milliseconds; 0, as at first, is none
  ReceiveTimeout,  // likewise
};

Error smbp_sock_setsockopt(SocketRecord& socket, SocketOption option, int value)
    KF_REQUIRES(globalLock());

enum class Wait {
  No,       // if the operation cannot end at once, the upcall follows when it can
  ForSome,  // until something has come, the peer has closed, or the receive time-out runs out
  ForAll,   // likewise, until all that was asked for has come
};

// One that does not wait answers InProgress unless it has already ended.
Error smbp_sock_connect(SocketRecord& socket, const SocketAddress& peer, Wait wait = Wait::No)
    KF_REQUIRES(globalLock());

// InProgress when the limit ran out, NotConnected when the connect has failed.
Error smbp_sock_connectwait(SocketRecord& socket, Duration limit) KF_REQUIRES(globalLock());

// Waits until the connect of one of the sockets has ended, either way, or the limit has run out.
// Null sockets, and those that were not connecting, are left out.
Error smbp_sock_connectwait_any(std::span<SocketRecord* const> sockets, Duration limit)
    KF_REQUIRES(globalLock());

// None once the socket has connected, InProgress while it connects, NotConnected otherwise.
Error smbp_sock_connectstate(const SocketRecord& socket) KF_REQUIRES(globalLock());

bool smbp_sock_isconnected(const SocketRecord* socket) KF_REQUIRES(globalLock());

// After a failure with a part of the packet gone the socket is no longer connected, since the peer
// would take whatever follows for the rest.
Error smbp_sock_sendmbuf(SocketRecord& socket, Packet packet) KF_REQUIRES(globalLock());

// Bytes that have come are never dropped: a failure is reported only when there are none, and a
// time-out, or nothing to be had at once, as WouldBlock. Success with no bytes means that the peer
// has closed its side.
Error smbp_sock_receive(SocketRecord& socket, std::span<const std::span<uint8_t>> segments,
                        Wait wait, size_t& received) KF_REQUIRES(globalLock());
Error smbp_sock_receivembuf(SocketRecord& socket, size_t length, Wait wait, Packet& received)
    KF_REQUIRES(globalLock());

using platform::Directions;

Error smbp_sock_shutdown(SocketRecord& socket, Directions directions) KF_REQUIRES(globalLock());

}  // namespace smb
