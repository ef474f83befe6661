#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/socket_calls.h"

namespace platform::native {

// A peer's reset must not raise a signal in the host.
constexpr int kSendFlags = MSG_NOSIGNAL;
constexpr int kDirections[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
constexpr int kTimedOut = ETIMEDOUT;

}  // namespace platform::native
