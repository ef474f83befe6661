#include "native_socket.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/short_list.h"

namespace platform {

NetResult startSockets() { return {}; }
void stopSockets() {}

NetResult lastNetError() { return native::failure(errno); }

namespace native {
namespace {

constexpr std::pair<int, NetError> kErrors[] = {
    {EWOULDBLOCK, NetError::WouldBlock},
    {EINPROGRESS, NetError::WouldBlock},
    {EALREADY, NetError::AlreadyInProgress},
    {ETIMEDOUT, NetError::TimedOut},
    {EACCES, NetError::AccessDenied},
    {ENOBUFS, NetError::NoBuffers},
    {EMFILE, NetError::TooManySockets},
    {ENOTSOCK, NetError::NotASocket},
    {EBADF, NetError::NotASocket},
    {EFAULT, NetError::BadPointer},
    {EINVAL, NetError::InvalidArgument},
    {EMSGSIZE, NetError::MessageTooLong},
    {EISCONN, NetError::AlreadyConnected},
    {ENOPROTOOPT, NetError::OptionNotSupported},
    {EPROTONOSUPPORT, NetError::ProtocolNotSupported},
    {ESOCKTNOSUPPORT, NetError::SocketTypeNotSupported},
    {EOPNOTSUPP, NetError::OperationNotSupported},
    {EAFNOSUPPORT, NetError::FamilyNotSupported},
    {EADDRINUSE, NetError::AddressInUse},
    {EADDRNOTAVAIL, NetError::AddressNotAvailable},
    {ENETDOWN, NetError::NetworkDown},
    {ENETUNREACH, NetError::NetworkUnreachable},
    {ENETRESET, NetError::NetworkReset},
    {ECONNABORTED, NetError::ConnectionAborted},
    {ECONNRESET, NetError::ConnectionReset},
    {ECONNREFUSED, NetError::ConnectionRefused},
    {ENOTCONN, NetError::NotConnected},
    {ESHUTDOWN, NetError::ShutDown},
    {EHOSTDOWN, NetError::HostDown},
    {EHOSTUNREACH, NetError::HostUnreachable},
    {EPIPE, NetError::ShutDown},
    {ENOMEM, NetError::NoBuffers},
};

}  // namespace

intptr_t open(int family, int type, int protocol) {
  return socket(family, type | SOCK_CLOEXEC, protocol);
}

intptr_t accept(intptr_t listener) {
  return accept4(int(listener), nullptr, nullptr, SOCK_CLOEXEC);
}

void close(intptr_t handle) { ::close(int(handle)); }

int setBlocking(intptr_t handle, bool blocking) {
  int nonBlocking = !blocking;
  return ioctl(int(handle), FIONBIO, &nonBlocking);
}

int wait(std::span<const intptr_t> handles, std::span<SocketWatch> watches,
         std::chrono::milliseconds limit) {
  ShortList<pollfd> list(watches.size());
  const std::span<pollfd> entries = list.items();
  for (size_t i = 0; i < watches.size(); ++i) {
    entries[i].events = (watches[i].wantRead ? POLLIN : 0) | (watches[i].wantWrite ? POLLOUT : 0);
    // poll would report the failure even of a socket of which nothing is wanted.
    entries[i].fd = entries[i].events ? int(handles[i]) : -1;
  }
  const int ready = poll(entries.data(), entries.size(), int(limit.count()));

  constexpr short kFailed = POLLERR | POLLHUP | POLLNVAL;
  for (size_t i = 0; i < watches.size(); ++i) {
    watches[i].readable = watches[i].wantRead && (entries[i].revents & (POLLIN | kFailed));
    watches[i].writable = watches[i].wantWrite && (entries[i].revents & (POLLOUT | kFailed));
  }
  return ready;
}

bool wasInterrupted() { return errno == EINTR; }

NetResult failure(int code) {
  for (const auto& [number, error] : kErrors) {
    if (number == code) return {error, code};
  }
  return {NetError::Other, code};
}

NetResult lookUpFailure(int code) {
  switch (code) {
    case EAI_NONAME:
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
    case EAI_SERVICE:
      return {NetError::NameNotFound, code};
    case EAI_BADFLAGS:
      return {NetError::InvalidArgument, code};
    case EAI_SOCKTYPE:
      return {NetError::SocketTypeNotSupported, code};
    case EAI_FAMILY:
      return {NetError::FamilyNotSupported, code};
    default:
      return {NetError::Other, code};
  }
}

}  // namespace native
}  // namespace platform
