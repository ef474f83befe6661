// TCP sockets with upcalls. One thread, the watcher, waits for all of them, and calls a socket's
// upcall under the global lock when its connect has ended, or when data has come after a receive
// that did not wait. Each socket is used by one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "smb/port/kernel.h"
#include "smb/port/mbuf.h"

namespace smb {

Error startSocketLayer();
void smbp_sock_cleanup();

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
void smbp_sock_close(SocketRecord* socket);

struct CloseSocket {
  void operator()(SocketRecord* socket) const { smbp_sock_close(socket); }
};
using Socket = std::unique_ptr<SocketRecord, CloseSocket>;

// The upcall may be empty. It must not sleep.
Error smbp_sock_socket(std::function<void()> upcall, Socket& socket);

enum class SocketOption {
  NoDelay,
  KeepAlive,
  SendBuffer,
  ReceiveBuffer,
  SendTimeout,     // in milliseconds; 0, as at first, is none
  ReceiveTimeout,  // likewise
};

Error smbp_sock_setsockopt(SocketRecord& socket, SocketOption option, int value);

// Begins a connect, and answers InProgress unless it has already ended.
Error smbp_sock_connect(SocketRecord& socket, const SocketAddress& peer);

// InProgress when the limit ran out, NotConnected when the connect has failed.
Error smbp_sock_connectwait(SocketRecord& socket, Duration limit);

bool smbp_sock_isconnected(const SocketRecord* socket);

// After a failure with a part of the packet gone the socket is no longer connected, since the peer
// would take whatever follows for the rest.
Error smbp_sock_sendmbuf(SocketRecord& socket, Packet packet);

enum class Wait {
  No,      // WouldBlock when nothing is there; the upcall follows when something is
  ForAll,  // until the buffer is full, the peer has closed, or the receive time-out runs out
};

// Bytes that have come are never dropped: a failure is reported only when there are none, and a
// time-out as WouldBlock. Success with no bytes means that the peer has closed its side.
Error smbp_sock_receive(SocketRecord& socket, std::span<uint8_t> buffer, Wait wait,
                        size_t& received);
Error smbp_sock_receivembuf(SocketRecord& socket, size_t length, Wait wait, Packet& received);

// Ends both directions.
Error smbp_sock_shutdown(SocketRecord& socket);

}  // namespace smb
