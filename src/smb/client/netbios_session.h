// The transport: the NetBIOS session service over TCP (RFC 1001 and 1002). On any port but 139 it
// only frames the messages. One thread uses a session, except that any may ask smb_nbst_fatal.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "smb/client/netbios_address.h"
#include "smb/port/socket.h"

namespace smb {

constexpr size_t kSocketBufferSize = 131072;

struct NetbiosSession {
  // Called when data has come. It must wake `channel`.
  std::function<void()> upcall KF_GUARDED_BY(globalLock());
  Channel channel KF_GUARDED_BY(globalLock()) = nullptr;

  // Asked between the steps of a slow connect, which an error ends.
  std::function<Error()> shouldGiveUp KF_GUARDED_BY(globalLock());

  // Needed to connect.
  std::optional<NetbiosAddress> local KF_GUARDED_BY(globalLock());

  // A connect lowers the sizes to what the system grants, and raises the time-out on a slow route.
  size_t sendBufferSize KF_GUARDED_BY(globalLock()) = kSocketBufferSize;
  size_t receiveBufferSize KF_GUARDED_BY(globalLock()) = kSocketBufferSize;
  Duration timeout KF_GUARDED_BY(globalLock()) = std::chrono::seconds(15);

  Socket socket KF_GUARDED_BY(globalLock());
  bool established KF_GUARDED_BY(globalLock()) = false;
  bool receiving KF_GUARDED_BY(globalLock()) = false;
  // Of the packet that is coming in.
  std::array<uint8_t, 4> header KF_GUARDED_BY(globalLock());
  size_t headerFill KF_GUARDED_BY(globalLock()) = 0;
};

// With `alsoTry139`, a slow connect races one to port 139, and fails with ConnectionRefused when
// that wins: the caller then starts again on that port. A session request that is refused gives
// ConnectionAborted, and one that is not answered TimedOut.
Error smb_nbst_connect(NetbiosSession& session, const NetbiosAddress& server, bool alsoTry139)
    KF_REQUIRES(globalLock());

// NotConnected when there is no connection to end.
Error smb_nbst_disconnect(NetbiosSession& session) KF_REQUIRES(globalLock());

Error smb_nbst_send(NetbiosSession& session, Packet message) KF_REQUIRES(globalLock());

// WouldBlock when no message has begun to arrive; the upcall follows when one has. The rest of a
// message is waited for, and BrokenPipe is the answer when it stalls. Meanwhile any other
// receive gets WouldBlock.
Error smb_nbst_recv(NetbiosSession& session, Packet& message) KF_REQUIRES(globalLock());

// Whether the connection is lost, given the result of the last operation. It is, without a session.
bool smb_nbst_fatal(const NetbiosSession* session, Error error) KF_REQUIRES(globalLock());

}  // namespace smb
