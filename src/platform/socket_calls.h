// The socket calls that each system makes in its own way. For the platform layer's own use. They
// answer -1 for a failure, which lastNetError then names.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "platform/socket.h"

namespace platform::native {

intptr_t open(int family, int type, int protocol);
intptr_t accept(intptr_t listener);
void close(intptr_t handle);
int setBlocking(intptr_t handle, bool blocking);

// Fills in the watches, of which each has its handle at the same index. 0 when none is ready.
int wait(std::span<const intptr_t> handles, std::span<SocketWatch> watches,
         std::chrono::milliseconds limit);

bool wasInterrupted();
NetResult failure(int code);
NetResult lookUpFailure(int code);

}  // namespace platform::native
