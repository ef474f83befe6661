#include "host/lua_lock.h"

#include <mutex>

namespace {

// Never destroyed: a plug-in's thread may still call while the process ends.
std::recursive_mutex& luaMutex = *new std::recursive_mutex;

}  // namespace

void lock_for_Lua() noexcept { luaMutex.lock(); }

void lock_for_Lua_release() noexcept { luaMutex.unlock(); }
