// The lock that plug-ins hold while they call into Lua. It is recursive. The host itself does not
// hold it while a script runs, so another thread may call in only while the script's thread waits
// inside a function of the plug-in.
#pragma once

#include "host/export.h"

HOST_EXPORT void lock_for_Lua() noexcept;
HOST_EXPORT void lock_for_Lua_release() noexcept;
