#include "platform/winsock_errors.h"

#include <utility>

namespace platform {
namespace {

// The numbers that Windows Sockets documents, by the names it gives them.
constexpr std::pair<int, NetError> kErrors[] = {
    {10035, NetError::WouldBlock},  // WSAEWOULDBLOCK, also a connect that has begun
    // 10036, WSAEINPROGRESS, is a blocking call that this thread still runs, not a connect that
    // is under way: a connect that answers it has failed.
    {10037, NetError::AlreadyInProgress},       // WSAEALREADY
    {10060, NetError::TimedOut},                // WSAETIMEDOUT
    {10013, NetError::AccessDenied},            // WSAEACCES
    {10055, NetError::NoBuffers},               // WSAENOBUFS
    {10024, NetError::TooManySockets},          // WSAEMFILE
    {10038, NetError::NotASocket},              // WSAENOTSOCK
    {10009, NetError::NotASocket},              // WSAEBADF
    {10014, NetError::BadPointer},              // WSAEFAULT
    {10022, NetError::InvalidArgument},         // WSAEINVAL
    {10040, NetError::MessageTooLong},          // WSAEMSGSIZE
    {10056, NetError::AlreadyConnected},        // WSAEISCONN
    {10042, NetError::OptionNotSupported},      // WSAENOPROTOOPT
    {10043, NetError::ProtocolNotSupported},    // WSAEPROTONOSUPPORT
    {10044, NetError::SocketTypeNotSupported},  // WSAESOCKTNOSUPPORT
    {10045, NetError::OperationNotSupported},   // WSAEOPNOTSUPP
    {10047, NetError::FamilyNotSupported},      // WSAEAFNOSUPPORT
    {10048, NetError::AddressInUse},            // WSAEADDRINUSE
    {10049, NetError::AddressNotAvailable},     // WSAEADDRNOTAVAIL
    {10050, NetError::NetworkDown},             // WSAENETDOWN
    {10051, NetError::NetworkUnreachable},      // WSAENETUNREACH
    {10052, NetError::NetworkReset},            // WSAENETRESET
    {10053, NetError::ConnectionAborted},       // WSAECONNABORTED
    {10054, NetError::ConnectionReset},         // WSAECONNRESET
    {10061, NetError::ConnectionRefused},       // WSAECONNREFUSED
    {10057, NetError::NotConnected},            // WSAENOTCONN
    {10058, NetError::ShutDown},                // WSAESHUTDOWN
    {10064, NetError::HostDown},                // WSAEHOSTDOWN
    {10065, NetError::HostUnreachable},         // WSAEHOSTUNREACH
    {10109, NetError::NameNotFound},            // WSATYPE_NOT_FOUND
    {11001, NetError::NameNotFound},            // WSAHOST_NOT_FOUND
    {11004, NetError::NameNotFound},            // WSANO_DATA
};

}  // namespace

NetResult winsockFailure(int code) {
  for (const auto& [number, error] : kErrors) {
    if (number == code) return {error, code};
  }
  return {NetError::Other, code};
}

}  // namespace platform
