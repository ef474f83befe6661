// What the host provides around a script. kfhost is built on this, and so are tests that call a
// plug-in directly.
#pragma once

#include "host/export.h"

struct lua_State;

namespace host {

// A Lua state with the standard libraries, the metatable of LBitmap and the table `host`, or null.
// The caller closes it.
HOST_EXPORT lua_State* newLuaState() noexcept;

// The event "Local\PIXMOT_CANCELED_EVENT_" and the process id, by which the user stops a plug-in.
// A new one is not set. Nothing may signal it while it is created or closed.
HOST_EXPORT bool createCancelEvent() noexcept;
HOST_EXPORT void closeCancelEvent() noexcept;

// May be called from any thread and from a signal handler. Does nothing without the event.
HOST_EXPORT void signalCancel() noexcept;

}  // namespace host
