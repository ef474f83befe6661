// The sets of select hold 64 sockets unless told otherwise.
#define FD_SETSIZE 1024

#include "native_socket.h"

#include "platform/winsock_errors.h"

namespace platform {

NetResult startSockets() {
  WSADATA data;
  const int code = WSAStartup(MAKEWORD(2, 2), &data);
  return code == 0 ? NetResult{} : native::failure(code);
}

void stopSockets() { WSACleanup(); }

NetResult lastNetError() { return native::failure(WSAGetLastError()); }

namespace native {
namespace {

// The table that names the errors is written by number, as Windows Sockets documents them.
static_assert(WSAEWOULDBLOCK == 10035 && WSAEINPROGRESS == 10036 && WSAECONNREFUSED == 10061 &&
              WSAETIMEDOUT == 10060 && WSAHOST_NOT_FOUND == 11001);

intptr_t keptFromChildren(SOCKET handle) {
  if (handle != INVALID_SOCKET) SetHandleInformation(HANDLE(handle), HANDLE_FLAG_INHERIT, 0);
  return intptr_t(handle);
}

}  // namespace

intptr_t open(int family, int type, int protocol) {
  return keptFromChildren(socket(family, type, protocol));
}

intptr_t accept(intptr_t listener) {
  return keptFromChildren(::accept(listener, nullptr, nullptr));
}

void close(intptr_t handle) { closesocket(handle); }

int setBlocking(intptr_t handle, bool blocking) {
  u_long nonBlocking = !blocking;
  return ioctlsocket(handle, FIONBIO, &nonBlocking);
}

int wait(std::span<const intptr_t> handles, std::span<SocketWatch> watches,
         std::chrono::milliseconds limit) {
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  for (size_t i = 0; i < watches.size(); ++i) {
    const SOCKET handle = handles[i];
    if (watches[i].wantRead) FD_SET(handle, &readable);
    if (watches[i].wantWrite) FD_SET(handle, &writable);
    // A connect that fails shows only here.
    if (watches[i].wantWrite) FD_SET(handle, &failed);
  }
  timeval time = {long(limit.count() / 1000), long(limit.count() % 1000 * 1000)};
  const int ready = select(0, &readable, &writable, &failed, &time);

  for (size_t i = 0; i < watches.size(); ++i) {
    const SOCKET handle = handles[i];
    watches[i].readable = ready > 0 && FD_ISSET(handle, &readable);
    watches[i].writable = ready > 0 && (FD_ISSET(handle, &writable) || FD_ISSET(handle, &failed));
  }
  return ready;
}

bool wasInterrupted() { return false; }

NetResult failure(int code) { return winsockFailure(code); }

NetResult lookUpFailure(int code) { return failure(code); }

}  // namespace native
}  // namespace platform
