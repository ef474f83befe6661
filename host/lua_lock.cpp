#include "host/lua_lock.h"

#include "primitives/mutex.h"

namespace {

// Never destroyed: a plug-in's thread may still call while the process ends.
primitives::RecursiveMutex& luaMutex = *new primitives::RecursiveMutex;

}  // namespace

// The lock outlives these calls, which the analysis cannot follow: they are the host's lock and
// unlock functions, and pair up in their callers.
void lock_for_Lua() noexcept KF_NO_THREAD_SAFETY_ANALYSIS { luaMutex.lock(); }

void lock_for_Lua_release() noexcept KF_NO_THREAD_SAFETY_ANALYSIS { luaMutex.unlock(); }
