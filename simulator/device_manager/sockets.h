// The little in which the two systems differ for the device-manager library.
#pragma once

#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>

#define QVDEVM_EXPORT __declspec(dllexport)

namespace simulator::sockets {

using Socket = SOCKET;
inline constexpr Socket kNoSocket = INVALID_SOCKET;
inline constexpr int kStream = SOCK_STREAM;
inline constexpr int kSendFlags = 0;

inline bool startSockets() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

inline void stopSockets() { WSACleanup(); }

inline int await(Socket socket, short events, int milliseconds) {
  WSAPOLLFD watched{socket, events, 0};
  return WSAPoll(&watched, 1, milliseconds);
}

inline void closeKeepingError(Socket socket) {
  const int error = WSAGetLastError();
  closesocket(socket);
  WSASetLastError(error);
}

}  // namespace simulator::sockets

#else

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#define QVDEVM_EXPORT __attribute__((visibility("default")))

namespace simulator::sockets {

using Socket = int;
inline constexpr Socket kNoSocket = -1;
inline constexpr int kStream = SOCK_STREAM | SOCK_CLOEXEC;
inline constexpr int kSendFlags = MSG_NOSIGNAL;

inline bool startSockets() { return true; }

inline void stopSockets() {}

// Above 0 when the socket is ready, 0 when the time ran out, below 0 on failure.
inline int await(Socket socket, short events, int milliseconds) {
  pollfd watched{socket, events, 0};
  int ready = 0;
  do {
    ready = poll(&watched, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  return ready;
}

inline void closeKeepingError(Socket socket) {
  const int error = errno;
  close(socket);
  errno = error;
}

}  // namespace simulator::sockets

#endif
