// What the error numbers of Windows Sockets mean. It needs none of the system's headers, so that
// every build tests what the Windows build relies on.
#pragma once

#include "platform/socket.h"

namespace platform {

// A number that has no meaning of its own here is Other, with the number kept for the log.
NetResult winsockFailure(int code);

}  // namespace platform
