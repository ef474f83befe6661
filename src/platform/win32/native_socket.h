#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/socket_calls.h"

namespace platform::native {

constexpr int kSendFlags = 0;
constexpr int kDirections[] = {SD_RECEIVE, SD_SEND, SD_BOTH};
constexpr int kTimedOut = WSAETIMEDOUT;

}  // namespace platform::native
