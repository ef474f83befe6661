#pragma once

#include "mdns/status.h"

namespace mdns {

// For a call that cannot fail where it is made, for a reason that the caller states: a failure is a
// fault of the responder itself. It is logged, and a build with assertions stops at it.
void mustSucceed(Status status, const char* file = __builtin_FILE(), int line = __builtin_LINE());

}  // namespace mdns
